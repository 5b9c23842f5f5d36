// The resident kernel's fixed formats and the decisions its handlers take.
#include <gtest/gtest.h>

#include <cstring>

#include "resident/kernel/kernel_data.h"
#include "resident/kernel/kernel_logic.h"

namespace zem {
namespace {

// The published layout, as (field, width) in memory order; every offset is
// the sum of the widths before it.
struct Width {
  const char* name;
  size_t width;
  size_t offset;
};

TEST(KernelFormat, KernelDataFieldsFollowTheirWidths) {
  const Width fields[] = {
      {"PopupProc", 32, offsetof(KernelData, PopupProc)},
      {"PopupStack", 32, offsetof(KernelData, PopupStack)},
      {"SlotBusy", 8, offsetof(KernelData, SlotBusy)},
      {"HotKeySlot", 89, offsetof(KernelData, HotKeySlot)},
      {"HotKeyShift", 89, offsetof(KernelData, HotKeyShift)},
      {"VectorHook", 150, offsetof(KernelData, VectorHook)},
      {"RequestTicks", 2, offsetof(KernelData, RequestTicks)},
      {"RequestedSlot", 1, offsetof(KernelData, RequestedSlot)},
      {"HotKeysEnabled", 1, offsetof(KernelData, HotKeysEnabled)},
      {"DosVersion", 2, offsetof(KernelData, DosVersion)},
      {"StoreUnits", 2, offsetof(KernelData, StoreUnits)},
      {"SwapSize", 4, offsetof(KernelData, SwapSize)},
      {"StoreHandle", 2, offsetof(KernelData, StoreHandle)},
      {"PageFrame", 2, offsetof(KernelData, PageFrame)},
      {"SwapFileHandle", 2, offsetof(KernelData, SwapFileHandle)},
      {"(spare)", 2, offsetof(KernelData, Spare)},
      {"EmsChosen", 1, offsetof(KernelData, EmsChosen)},
      {"DiskChosen", 1, offsetof(KernelData, DiskChosen)},
      {"ShowSwapMessages", 1, offsetof(KernelData, ShowSwapMessages)},
      {"MessageAttr", 1, offsetof(KernelData, MessageAttr)},
      {"MessageRow", 1, offsetof(KernelData, MessageRow)},
      {"Module+RemovalResult", 26, offsetof(KernelData, Module)},
      {"ModuleName", 21, offsetof(KernelData, ModuleName)},
      {"ModuleLinked", 1, offsetof(KernelData, ModuleLinked)},
      {"RemovalRequested", 1, offsetof(KernelData, RemovalRequested)},
      {"SwapActive", 1, offsetof(KernelData, SwapActive)},
      {"SwapFileName", 68, offsetof(KernelData, SwapFileName)},
      {"SwapTempName", 68, offsetof(KernelData, SwapTempName)},
      {"HandlerTable", 26, offsetof(KernelData, HandlerTable)},
      {"VectorSnapshot", 1024, offsetof(KernelData, VectorSnapshot)},
      {"ComPortSave", 8, offsetof(KernelData, ComPortSave)},
      {"UnloadSlot", 1, offsetof(KernelData, UnloadSlot)},
      {"BeforeRemoval", 4, offsetof(KernelData, BeforeRemoval)},
      {"PopupEntrySS+SP", 4, offsetof(KernelData, PopupEntrySS)},
      {"ResumePoint", 4, offsetof(KernelData, ResumePoint)},
      {"OverlayVector", 4, offsetof(KernelData, OverlayVector)},
      {"KernelFlags", 2, offsetof(KernelData, KernelFlags)},
      {"SavedMouseHandler", 6, offsetof(KernelData, SavedMouseHandler)},
      {"SwapFileAttr", 2, offsetof(KernelData, SwapFileAttr)},
      {"InDosPtr", 4, offsetof(KernelData, InDosPtr)},
      {"ProgramParas", 2, offsetof(KernelData, ProgramParas)},
      {"XmsEntry", 4, offsetof(KernelData, XmsEntry)},
      {"CritErrPtr", 4, offsetof(KernelData, CritErrPtr)},
      {"CurrentSlotOffset", 2, offsetof(KernelData, CurrentSlotOffset)},
      {"RequestLifetime", 2, offsetof(KernelData, RequestLifetime)},
      {"InPopup", 1, offsetof(KernelData, InPopup)},
      {"XmsMove", 16, offsetof(KernelData, XmsMove)},
      {"messages", 15 + 16 + 79, offsetof(KernelData, MsgSwapIn)},
      {"CurrentProc", 4, offsetof(KernelData, CurrentProc)},
      {"CurrentSlotIndex", 2, offsetof(KernelData, CurrentSlotIndex)},
  };
  size_t expected = 0;
  for (const Width& f : fields) {
    EXPECT_EQ(f.offset, expected) << f.name;
    expected += f.width;
  }
  EXPECT_EQ(sizeof(KernelData), expected);
  EXPECT_EQ(sizeof(KernelData().VectorHook[0]), 10u);
  EXPECT_EQ(offsetof(VectorHookEntry, Previous), 1u);
  EXPECT_EQ(offsetof(VectorHookEntry, Handler), 5u);
  EXPECT_EQ(offsetof(VectorHookEntry, Active), 9u);
  EXPECT_EQ(offsetof(XmsMoveBlock, SourceHandle), 4u);
  EXPECT_EQ(offsetof(XmsMoveBlock, DestHandle), 10u);
  EXPECT_EQ(offsetof(XmsMoveBlock, DestOffset), 12u);
}

TEST(KernelFormat, ModuleRecordAndRemovalResult) {
  EXPECT_EQ(offsetof(ModuleRecord, Name), 0u);
  EXPECT_EQ(offsetof(ModuleRecord, Version), 4u);
  EXPECT_EQ(offsetof(ModuleRecord, Entry), 6u);
  EXPECT_EQ(offsetof(ModuleRecord, Older), 10u);
  EXPECT_EQ(offsetof(ModuleRecord, Newer), 14u);
  EXPECT_EQ(offsetof(ModuleRecord, Owner), 18u);
  // RemovalResult is read through the record's address, 22 bytes on.
  EXPECT_EQ(offsetof(KernelData, RemovalResult) - offsetof(KernelData, Module), 22u);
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
      {0x0301, indos, 0x0300, 0, 1},      // 3.01-3.09: the InDOS flag itself
      {0x0309, indos, 0x0300, 0, 1},
      {0x030A, indos, 0x02FF, 1, 1},      // 3.10-5.99: InDOS - 1
      {0x0500, indos, 0x02FF, 1, 1},
      {0x0563, indos, 0x02FF, 1, 1},
      {0x0600, indos, 0x0300, 0, 1},      // 6.00 on: InDOS itself
      {0x0A00, indos, 0x0300, 0, 1},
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
    Kd.HotKeySlot[0x0F] = 1;   // ALT+TAB on slot 1
    Kd.HotKeyShift[0x0F] = 0x08;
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

TEST_F(KernelDecisions, CodesAboveTheTableAreNeverHotKeys) {
  // A binding in the last entry works; anything above 58h is not looked up.
  Kd.HotKeySlot[0x58] = 2;
  Kd.HotKeyShift[0x58] = 0;
  EXPECT_TRUE(KernelHotKey(0x58, 0));
  EXPECT_EQ(Kd.RequestedSlot, 2);
  for (uint32_t scan = 0x59; scan <= 0xFF; ++scan) EXPECT_FALSE(KernelHotKey(scan, 0));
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
    uint16_t ticks, busy;
    bool claimed;
  } cases[] = {
      {1, 10, 0, true},
      {0, 10, 0, false},
      {1, 0, 0, false},
      {1, 10, 0x0010, false},   // disk BIOS in progress
      {1, 10, 0x0800, false},   // a pop-up is running
      {1, 10, 0x0400, false},   // inside the idle handler
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.enabled) << " " << c.ticks << " " << c.busy);
    Kd.HotKeysEnabled = c.enabled;
    Kd.RequestTicks = c.ticks;
    Ks.BusyBits = c.busy;
    EXPECT_EQ(KernelClaimRequest(), c.claimed);
    EXPECT_EQ(Kd.HotKeysEnabled, c.claimed ? 0 : c.enabled);
    EXPECT_EQ(Kd.RequestTicks, c.ticks);   // claiming does not age
  }
}

TEST_F(KernelDecisions, IdlePathToleratesDosAtLevelOne) {
  struct Case {
    uint8_t known, inDos, crit;
    bool may;
  } cases[] = {
      {1, 0, 0, true},  {1, 1, 0, true},  {1, 2, 0, false}, {1, 0xFF, 0, false},
      {1, 1, 1, false}, {0, 1, 1, true},  // flag unknown: no test
      {0, 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.known) << " " << int(c.inDos) << " " << int(c.crit));
    Ks.CritErrKnown = c.known;
    EXPECT_EQ(KernelIdleMayTry(c.inDos, c.crit), c.may);
  }
}

}  // namespace
}  // namespace zem
