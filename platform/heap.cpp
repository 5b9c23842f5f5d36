// The heap of far blocks, the same on both targets: paragraph-granular
// blocks between HeapOrg and HeapEnd, taken from a short free list first
// (first fit) and otherwise from HeapPtr upward. Released blocks are
// merged with their neighbours and with the top.
#include "platform/heap.h"

namespace zem {

namespace {
struct FreeBlock {
  uint16_t Segment;
  uint16_t Paragraphs;
};
const int kMaxFree = 32;
FreeBlock g_free[kMaxFree];
int g_free_count = 0;
uint16_t g_org = 0, g_ptr = 0, g_end = 0;

uint32_t ToParagraphs(uint32_t size) { return (size + 15) >> 4; }

void RemoveFree(int i) {
  for (int j = i; j + 1 < g_free_count; ++j) g_free[j] = g_free[j + 1];
  --g_free_count;
}

// Lowers HeapPtr while the topmost free block ends there.
void ShrinkTop() {
  bool changed = true;
  while (changed) {
    changed = false;
    for (int i = 0; i < g_free_count; ++i) {
      if (uint32_t(g_free[i].Segment) + g_free[i].Paragraphs == g_ptr) {
        g_ptr = g_free[i].Segment;
        RemoveFree(i);
        changed = true;
        break;
      }
    }
  }
}
}  // namespace

void HeapInit(uint16_t org_segment, uint16_t end_segment) {
  g_org = g_ptr = org_segment;
  g_end = end_segment < org_segment ? org_segment : end_segment;
  g_free_count = 0;
}

FarPtr HeapAlloc(uint32_t size) {
  uint32_t need = ToParagraphs(size);
  if (need == 0 || need > 0xFFFF) return 0;
  for (int i = 0; i < g_free_count; ++i) {
    if (g_free[i].Paragraphs >= need) {
      uint16_t seg = g_free[i].Segment;
      g_free[i].Segment = uint16_t(seg + need);
      g_free[i].Paragraphs = uint16_t(g_free[i].Paragraphs - need);
      if (g_free[i].Paragraphs == 0) RemoveFree(i);
      return MakeFar(seg, 0);
    }
  }
  if (uint32_t(g_end) - g_ptr < need) return 0;
  uint16_t seg = g_ptr;
  g_ptr = uint16_t(g_ptr + need);
  return MakeFar(seg, 0);
}

void HeapFree(FarPtr block, uint32_t size) {
  uint16_t seg = FarSeg(block);
  uint32_t paras = ToParagraphs(size);
  if (block == 0 || paras == 0 || seg < g_org || seg + paras > g_ptr) return;
  // Merge with adjacent free blocks.
  for (int i = 0; i < g_free_count;) {
    FreeBlock& f = g_free[i];
    if (uint32_t(f.Segment) + f.Paragraphs == seg) {
      seg = f.Segment;
      paras += f.Paragraphs;
      RemoveFree(i);
    } else if (seg + paras == f.Segment) {
      paras += f.Paragraphs;
      RemoveFree(i);
    } else {
      ++i;
    }
  }
  if (seg + paras == g_ptr) {
    g_ptr = seg;
    ShrinkTop();
    return;
  }
  if (g_free_count < kMaxFree) {
    g_free[g_free_count].Segment = seg;
    g_free[g_free_count].Paragraphs = uint16_t(paras);
    ++g_free_count;
  }
  // A full free list loses the block until its neighbours come back; with
  // the program's strictly nested use this never happens.
}

uint32_t HeapLargestFree() {
  uint32_t best = uint32_t(g_end) - g_ptr;
  for (int i = 0; i < g_free_count; ++i)
    if (g_free[i].Paragraphs > best) best = g_free[i].Paragraphs;
  return best << 4;
}

uint16_t HeapOrgSegment() { return g_org; }
uint16_t HeapPtrSegment() { return g_ptr; }
uint16_t HeapEndSegment() { return g_end; }
void SetHeapEnd(uint16_t segment) { g_end = segment < g_ptr ? g_ptr : segment; }

}  // namespace zem
