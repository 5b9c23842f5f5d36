// Swap stores: which one is possible, how big it must be, and reserving it.
#include "resident/manager/manager_state.h"
#include "resident/manager/manager_sys.h"
#include "resident/kernel/kernel_layout.h"

namespace zem {

// Picks where a swap image goes: EMS, XMS or disk, in that order of trial. ChooseSwapStore turns
// the end address into paragraphs for the fit checks, then into an exact byte count for sizing and
// allocation. The outcome is left in the shared Kd fields as well as returned, and the fit checks
// write there too.
bool UseXms = ZEM_USE_XMS != 0;

uint16_t EmsPagesFor(uint32_t swapSize) {
  // Rounds up to 16 KB pages: 16384 bytes need 1 page, 16385 need 2.
  return uint16_t((swapSize + 16383u) / 16384u);
}

// Two halves of L = swapSize rounded up to even bytes, the second starting at
// swapSize + 1: the block must hold swapSize + 1 + L bytes.
uint16_t XmsKilobytesFor(uint32_t swapSize) {
  uint32_t half = (swapSize + 1u) & ~1u;
  // For 1024 bytes the sum is 1024 + 1 + 1024 = 2049, which rounds up to 3 KB.
  return uint16_t((swapSize + 1u + half + 1023u) / 1024u);
}

bool DiskRoomFor(int32_t freeBytes, uint32_t swapSize) {
  // The comparison is strict: 1000 bytes to swap need more than 2000 free.
  return freeBytes > int32_t(2 * swapSize);
}

int32_t SwapBytes(uint16_t paragraphs) {
  uint32_t end = (uint32_t(Sys().PspSegment()) + paragraphs) * 16u;
  // Zero or negative when the end does not lie above the swap region.
  return int32_t(end - Linear(Sys().SwapRegion()));
}

bool EmsFits(uint16_t paragraphs) {
  if (!kUseEms || !Sys().EmsPresent() || Sys().EmsPageFrame() == 0) return false;
  // This and XmsFits call each other, but kPreferEms lets only one direction run, so the recursion
  // ends.
  if (!kPreferEms && XmsFits(paragraphs)) return false;
  Kd.StoreUnits = EmsPagesFor(uint32_t(SwapBytes(paragraphs)));
  return Sys().EmsFreePages() >= Kd.StoreUnits;
}

bool XmsFits(uint16_t paragraphs) {
  if (!UseXms || !Sys().XmsPresent()) return false;
  if (kPreferEms && EmsFits(paragraphs)) return false;
  uint16_t total = 0, largest = 0;
  if (Sys().XmsQueryFree(total, largest) != 0) return false;
  return largest >= XmsKilobytesFor(uint32_t(SwapBytes(paragraphs)));
}

// The swap file name fields of KernelData: zero-terminated.
const uint8_t kSwapNameField = sizeof Kd.SwapFileName;

static bool CopyName(char* field, StrRef name) {
  if (name.Len < 1 || name.Len >= kSwapNameField) return false;
  // Fills the rest of the field with zeros, so nothing of a longer earlier name remains.
  for (int i = 0; i < kSwapNameField; ++i) field[i] = i < name.Len ? name.Ptr[i] : 0;
  return true;
}

StoreKind ChooseSwapStore(FarPtr endAddress, StrRef file1, StrRef file2) {
  uint16_t p = uint16_t(FarSeg(endAddress) - Sys().PspSegment());
  bool ems = EmsFits(p);
  bool xms = ems ? false : XmsFits(p);
  int32_t size = int32_t(Linear(endAddress) - Linear(Sys().SwapRegion()));
  if (size <= 0) return kStoreNone;
  Kd.SwapSize = uint32_t(size);
  if (ems) {
    Kd.PageFrame = Sys().EmsPageFrame();
    if (Kd.PageFrame != 0) {
      // Counted afresh, because the paragraph count given to EmsFits left out the offset part of
      // endAddress.
      Kd.StoreUnits = EmsPagesFor(Kd.SwapSize);
      Kd.StoreHandle = Sys().EmsAllocate(Kd.StoreUnits);
      if (Kd.StoreHandle != 0xFFFF) {
        Kd.EmsChosen = 1;
        Kd.KernelFlags |= KF_EMS;
        return kStoreEms;
      }
    }
  }
  if (xms) {
    Kd.StoreUnits = XmsKilobytesFor(Kd.SwapSize);
    uint16_t handle;
    if (Sys().XmsAllocate(Kd.StoreUnits, handle) == 0) {
      Kd.StoreHandle = handle;
      Kd.KernelFlags |= KF_XMS;
      Kd.XmsEntry = ToFarP(Sys().XmsEntry());
      return kStoreXms;
    }
  }
  // Both names are checked before either is copied, so a bad one leaves both fields unchanged.
  if (file1.Len < 1 || file1.Len >= kSwapNameField || file2.Len < 1 ||
      file2.Len >= kSwapNameField)
    return kStoreNone;
  CopyName(Kd.SwapFileName, file1);
  CopyName(Kd.SwapTempName, file2);
  char letter = file1.Len >= 2 && file1.Ptr[1] == ':' ? file1.Ptr[0]
                                                      : Sys().CurrentDriveLetter();
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
  // Drive numbers start at 1 for A: 'C' is 0x43, giving 3.
  int32_t freeBytes = Sys().DiskFreeBytes(uint8_t(letter - 0x40));
  Kd.DiskChosen = DiskRoomFor(freeBytes, Kd.SwapSize) ? 1 : 0;
  return Kd.DiskChosen ? kStoreDisk : kStoreNone;
}

}  // namespace zem
