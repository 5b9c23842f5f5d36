// The resident kernel's fixed formats and the decisions its handlers take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

#include "resident/kernel/kernel_data.h"
#include "resident/kernel/kernel_layout.h"
#include "resident/kernel/kernel_logic.h"

namespace zem {
namespace {

// What the kernel's assembly takes from the order of the fields, besides
// the offsets generated into kernel_layout.h: loop counts from the distance
// to the next field.
TEST(KernelLayout, AssemblyCountsFromTheOrderOfFields) {
  struct Case {
    const char* name;
    long used;
    size_t count;
  } cases[] = {
      {"VectorHook entries", (KD_RequestTicks - KD_VectorHook) / VH_SIZE,
       sizeof Kd.VectorHook / sizeof Kd.VectorHook[0]},
      {"HotKeys words", (KD_VectorHook - KD_HotKeys) / 2, sizeof Kd.HotKeys / 2},
      {"RegionVectors entries", (KS_RegionVectorCount - KS_RegionVectors) / RV_SIZE,
       sizeof Ks.RegionVectors / sizeof Ks.RegionVectors[0]},
  };
  for (const Case& c : cases) EXPECT_EQ(size_t(c.used), c.count) << c.name;
}

TEST(KernelLayout, TheKernelStackHasRoomAndNothingLiveBelowIt) {
  // The swap messages' video BIOS calls, the exchange's DOS, EMS and XMS
  // calls and every hardware interrupt meanwhile run on it.
  EXPECT_GE(KERNEL_STACK_SIZE, 1024);
  // It lies over the PSP's two file control blocks (from 5Ch), the command
  // tail and the start-up block, all dead once the program runs (the linker
  // script puts KernelState at its top); DOS's own fields end before them.
  EXPECT_GE(KERNEL_STACK_BOTTOM, 0x5C);
  EXPECT_LE(KERNEL_STACK_BOTTOM, 0x100);
  EXPECT_EQ(offsetof(KernelState, KernelStackTop), 0u);
}

TEST(KernelLayout, EveryHookHasItsOwnSlotAndBusyBit) {
  uint32_t indices = 0;
  std::set<int> vectors;
  for (const KernelHook& h : kKernelHooks) {
    SCOPED_TRACE(testing::Message() << "vector " << std::hex << int(h.Vector));
    EXPECT_LT(h.Index, kHookCount);
    EXPECT_FALSE(indices & (1u << h.Index)) << "slot used twice";
    indices |= 1u << h.Index;
    EXPECT_TRUE(vectors.insert(h.Vector).second) << "vector hooked twice";
  }
  EXPECT_EQ(indices, (1u << kHookCount) - 1);
  EXPECT_FALSE(indices & BB_POPUP);
  // The handlers in handlers.S name their slots and bits by vector.
  const struct {
    int vector;
    unsigned index, bit;
  } used[] = {{0x05, H_05, BB_05}, {0x08, H_08, BB_08}, {0x09, H_09, BB_09},
              {0x10, H_10, BB_10}, {0x13, H_13, BB_13}, {0x14, H_14, BB_14},
              {0x16, H_16, BB_16}, {0x17, H_17, BB_17}, {0x25, H_25, BB_25},
              {0x26, H_26, BB_26}, {0x28, H_28, BB_28}};
  for (const auto& u : used) {
    auto h = std::find_if(std::begin(kKernelHooks), std::end(kKernelHooks),
                          [&](const KernelHook& k) { return k.Vector == u.vector; });
    ASSERT_NE(h, std::end(kKernelHooks)) << u.vector;
    EXPECT_EQ(h->Index, u.index) << u.vector;
    EXPECT_EQ(u.bit, 1u << u.index) << u.vector;
  }
  // The manager installs the hooks of every DOS version first.
  bool conditional = false;
  for (const KernelHook& h : kKernelHooks) {
    EXPECT_FALSE(conditional && h.Always) << int(h.Vector);
    conditional = conditional || !h.Always;
  }
}

TEST(KernelStartup, CriticalErrorFlagByDosVersion) {
  const FarP indos = {0x0300, 0x0070};
  const FarP indos19c = {0x019C, 0x0070};
  struct Case {
    uint16_t version;
    FarP inDos;
    uint16_t off;
    uint8_t known, fail;
  } cases[] = {
      {0x0136, indos, 0x0000, 1, 1},      // before 2.00: not set
      {0x0200, indos, 0x0301, 1, 0},      // 2.x: InDOS + 1, Ignore only
      {0x0263, indos, 0x0301, 1, 0},
      {0x0300, indos19c, 0x019B, 1, 1},   // 3.00 with the usual InDOS offset
      {0x0300, indos, 0x0300 - 0x01AA, 1, 1},
      {0x0301, indos, 0x02FF, 1, 1},      // from 3.01 on: InDOS - 1
      {0x0309, indos, 0x02FF, 1, 1},
      {0x030A, indos, 0x02FF, 1, 1},
      {0x0500, indos, 0x02FF, 1, 1},
      {0x0563, indos, 0x02FF, 1, 1},
      {0x0600, indos, 0x02FF, 1, 1},      // MS-DOS and PC DOS 6 and 7
      {0x0716, indos, 0x02FF, 1, 1},
      {0x070A, indos, 0x02FF, 1, 1},      // FreeDOS reports 7.10
      {0x0A00, indos, 0x02FF, 1, 1},
  };
  for (const Case& c : cases) {
    CritErrLocation r = LocateCritErrFlag(c.version, c.inDos);
    SCOPED_TRACE(testing::Message() << std::hex << "version " << c.version);
    EXPECT_EQ(r.Ptr.Off, c.off);
    EXPECT_EQ(r.Ptr.Seg, c.version < 0x0200 ? 0 : 0x0070);
    EXPECT_EQ(r.Known, c.known);
    EXPECT_EQ(r.FailAllowed, c.fail);
  }
}

class KernelDecisions : public testing::Test {
 protected:
  void SetUp() override {
    std::memset(&Kd, 0, sizeof Kd);
    std::memset(&Ks, 0, sizeof Ks);
    Kd.RequestLifetime = 36;
    Kd.HotKeys[0] = HotKeyEntry{0x0F, 0x08};   // ALT+TAB on slot 1
    Kd.HotKeysEnabled = 1;
  }
};

TEST_F(KernelDecisions, HotKeyNeedsExactlyItsShiftStateAndIgnoresLockKeys) {
  struct Case {
    uint8_t scan, shift;
    bool hot;
  } cases[] = {
      {0x0F, 0x08, true},    // Alt (either key)
      {0x0F, 0x48, true},    // Caps Lock on
      {0x0F, 0x28, true},    // Num Lock on
      {0x0F, 0x98, true},    // Scroll Lock and Insert states too
      {0x0F, 0x0C, false},   // Ctrl+Alt
      {0x0F, 0x09, false},   // right Shift+Alt
      {0x0F, 0x0A, false},   // left Shift+Alt
      {0x0F, 0x00, false},   // plain TAB
      {0x8F, 0x08, false},   // the release of TAB
      {0xE0, 0x08, false},   // enhanced-keyboard prefix
      {0x10, 0x08, false},   // another key
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message() << std::hex << "scan " << int(c.scan)
                                    << " shift " << int(c.shift));
    EXPECT_EQ(KernelHotKey(c.scan, c.shift), c.hot);
    EXPECT_EQ(Kd.RequestTicks, c.hot ? 36 : 0);
    EXPECT_EQ(Kd.SlotBusy[0], c.hot ? 1 : 0);
  }
}

TEST_F(KernelDecisions, TheHotKeyListIsReadOnlyWithinItsBounds) {
  // Everything behind the list reads as "scan code 01h, right Shift": a
  // look-up past its end would find a hot key there.
  uint8_t* kd = reinterpret_cast<uint8_t*>(&Kd);
  std::memset(kd + KD_HotKeys + sizeof Kd.HotKeys, 0x01, 256);
  Kd.RequestTicks = 0;
  Kd.HotKeysEnabled = 1;
  Kd.HotKeys[kHotKeysMax - 1] = HotKeyEntry{0x58, 0x01};   // the last entry works
  EXPECT_TRUE(KernelHotKey(0x58, 0x01));
  EXPECT_EQ(Kd.RequestedSlot, kHotKeysMax);
  Kd.RequestTicks = 0;
  Kd.SlotBusy[kHotKeysMax - 1] = 0;
  for (uint32_t scan = 0x01; scan <= 0xFF; ++scan) {
    if (scan == 0x0F || scan == 0x58) continue;
    EXPECT_FALSE(KernelHotKey(scan, 0x01)) << std::hex << scan;
    EXPECT_EQ(Kd.RequestTicks, 0) << std::hex << scan;
  }
}

TEST_F(KernelDecisions, HotKeyIsSwallowedWithoutRequestWhenNotAccepted) {
  Kd.HotKeysEnabled = 0;                      // pop-ups disabled
  EXPECT_TRUE(KernelHotKey(0x0F, 0x08));
  EXPECT_EQ(Kd.RequestTicks, 0);
  EXPECT_EQ(Kd.SlotBusy[0], 0);

  SetUp();
  Kd.SlotBusy[0] = 1;                         // its pop-up is running
  EXPECT_TRUE(KernelHotKey(0x0F, 0x08));
  EXPECT_EQ(Kd.RequestTicks, 0);

  SetUp();
  Kd.RequestTicks = 5;                        // another request pending
  Kd.RequestedSlot = 3;
  EXPECT_TRUE(KernelHotKey(0x0F, 0x08));
  EXPECT_EQ(Kd.RequestTicks, 5);
  EXPECT_EQ(Kd.RequestedSlot, 3);
  EXPECT_EQ(Kd.SlotBusy[0], 0);
}

TEST_F(KernelDecisions, RequestLivesItsLifetimeOfAgeingTicks) {
  ASSERT_TRUE(KernelHotKey(0x0F, 0x08));
  for (int i = 0; i < 35; ++i) KernelCountDown();
  EXPECT_EQ(Kd.RequestTicks, 1);
  EXPECT_EQ(Kd.SlotBusy[0], 1);
  KernelCountDown();
  EXPECT_EQ(Kd.RequestTicks, 0);
  EXPECT_EQ(Kd.SlotBusy[0], 0);   // expired: the slot is free again
  KernelCountDown();              // no request: nothing wraps round
  EXPECT_EQ(Kd.RequestTicks, 0);
  EXPECT_TRUE(KernelHotKey(0x0F, 0x08));
  EXPECT_EQ(Kd.RequestTicks, 36);
}

TEST_F(KernelDecisions, TryPopupClaimsOnlyAnEnabledPendingRequestWithNoServiceBusy) {
  struct Case {
    uint8_t enabled;
    uint16_t ticks, busy, inService;
    bool claimed;
  } cases[] = {
      {1, 10, 0, 0, true},
      {0, 10, 0, 0, false},
      {1, 0, 0, 0, false},
      {1, 10, 0x0010, 0, false},   // disk BIOS in progress
      {1, 10, 0x0800, 0, false},   // a pop-up is running
      {1, 10, 0x0400, 0, false},   // inside the idle handler
      {1, 10, 0, 0x0001, false},   // inside the timer interrupt before its EOI
      {1, 10, 0, 0x0002, false},   // inside the keyboard interrupt
      {1, 10, 0, 0x4004, false},   // a slave interrupt (IRQ 14) and the cascade
      {1, 10, 0, 0x1000, false},   // the slave alone (IRQ 12)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.enabled) << " " << c.ticks << " " << c.busy
                                    << " " << c.inService);
    Kd.HotKeysEnabled = c.enabled;
    Kd.RequestTicks = c.ticks;
    Ks.BusyBits = c.busy;
    EXPECT_EQ(KernelClaimRequest(c.inService), c.claimed);
    EXPECT_EQ(Kd.HotKeysEnabled, c.claimed ? 0 : c.enabled);
    EXPECT_EQ(Kd.RequestTicks, c.ticks);   // claiming does not age
  }
}

TEST_F(KernelDecisions, CriticalErrorIsAnsweredWithAnAllowedActionNeverAbort) {
  struct Case {
    uint8_t failAllowed, allowed, answer;
  } cases[] = {
      {1, 0x38, 3},   // Fail, Retry, Ignore allowed: Fail
      {1, 0x08, 3},
      {1, 0x30, 0},   // no Fail: Ignore
      {1, 0x20, 0},
      {1, 0x10, 1},   // Retry alone
      {1, 0x00, 3},   // nothing allowed: Fail (DOS makes it Abort)
      {0, 0x38, 0},   // DOS 2: Ignore, whatever AH holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.failAllowed) << " " << std::hex << int(c.allowed));
    Ks.FailAllowed = c.failAllowed;
    EXPECT_EQ(KernelCriticalAnswer(c.allowed), c.answer);
  }
}

TEST_F(KernelDecisions, IdlePathToleratesDosAtLevelOne) {
  struct Case {
    uint8_t known, inDos, crit;
    uint16_t inService;
    bool may;
  } cases[] = {
      {1, 0, 0, 0, true},  {1, 1, 0, 0, true},  {1, 2, 0, 0, false}, {1, 0xFF, 0, 0, false},
      {1, 1, 1, 0, false}, {0, 1, 1, 0, true},  // flag unknown: no test
      {0, 2, 0, 0, false},
      {1, 1, 0, 0x0001, false},                 // called from inside IRQ 0
      {1, 0, 0, 0x0100, false},                 // from inside IRQ 8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.known) << " " << int(c.inDos) << " "
                                    << int(c.crit) << " " << c.inService);
    Ks.CritErrKnown = c.known;
    EXPECT_EQ(KernelIdleMayTry(c.inDos, c.crit, c.inService), c.may);
  }
}

TEST(KernelMachine, SecondControllerAndVgaFromTheBios) {
  // On an XT-bus board port A0h is the NMI mask: the kernel touches the
  // second controller only where the BIOS reports one.
  const struct {
    bool failed;
    uint8_t feature, model;
    bool present;
  } pics[] = {
      {false, 0x70, 0xFC, true},  {false, 0x30, 0xFC, false},  // the table decides
      {false, 0x40, 0xFE, true},  {true, 0xFF, 0xFC, true},    // no table: an AT
      {true, 0x40, 0xFE, false},  {true, 0x40, 0xFB, false},   // no table: an XT
  };
  for (const auto& c : pics)
    EXPECT_EQ(SecondPicPresent(c.failed, c.feature, c.model), c.present)
        << int(c.failed) << " " << int(c.feature) << " " << int(c.model);
  const struct {
    uint8_t al, display;
    bool vga;
  } displays[] = {{0x1A, 8, true}, {0x1A, 7, true}, {0x1A, 4, false}, {0x00, 8, false}};
  for (const auto& c : displays)
    EXPECT_EQ(VgaActive(c.al, c.display), c.vga) << int(c.al) << " " << int(c.display);
}

}  // namespace
}  // namespace zem
