// The resident manager's decisions on a fake machine: slots and hot keys,
// the module chain, the hook table and the choice of swap store.
#include <gtest/gtest.h>

#include <string>

#include "resident/manager/manager.h"
#include "resident/manager/manager_state.h"
#include "tests/unit/resident_fake.h"

namespace zem {
namespace {

void ProcA() {}
void ProcB() {}

TEST(ManagerSlots, PopupTakesSlotOneRemovalSlotTwoAndTheNinthFails) {
  FakeMachine m;
  ASSERT_TRUE(DefinePopup(kHotKeyAltTab, ProcA, MakeFar(0x5000, 0xFF00)));
  EXPECT_EQ(Kd.HotKeys[0].Scan, 0x0F);   // slot 1's hot key
  EXPECT_EQ(Kd.HotKeys[0].Shift, 0x08);
  EXPECT_EQ(Ki.PopupStack[0].Off, 0xFF00);
  RegisterModule("TSR", ProcB);
  EXPECT_EQ(Kd.UnloadSlot, 2);
  EXPECT_EQ(Kd.Module.Entry.Off, 0x0ABC);   // the kernel's RemovalEntry
  EXPECT_EQ(Kd.Module.Entry.Seg, FakeMachine::kKernelSeg);
  uint8_t slot = 0;
  for (int i = 3; i <= 8; ++i) {
    ASSERT_TRUE(DefinePopupSlot(slot, ProcA, 0));
    EXPECT_EQ(slot, i);
  }
  KernelData before = Kd;
  KernelImageData beforeImage = Ki;
  EXPECT_FALSE(DefinePopupSlot(slot, ProcB, 0));
  EXPECT_FALSE(DefinePopup(0x0010, ProcB, 0));   // no slot left for a free key
  EXPECT_EQ(0, std::memcmp(&before, &Kd, sizeof Kd));
  EXPECT_EQ(0, std::memcmp(&beforeImage, &Ki, sizeof Ki));
  // Each slot runs its own procedure through the one far entry.
  Kd.CurrentSlotIndex = 1;
  ManagerRunSlot();
}

TEST(ManagerSlots, HotKeyScanCodesOutsideOneTo88OrBoundTwiceFail) {
  FakeMachine m;
  EXPECT_FALSE(DefinePopup(0x0800, ProcA, 0));
  EXPECT_FALSE(DefinePopup(0x0859, ProcA, 0));
  EXPECT_TRUE(DefinePopup(0x0858, ProcA, 0));
  EXPECT_TRUE(DefinePopup(0x080F, ProcA, 0));
  EXPECT_FALSE(DefinePopup(0x040F, ProcB, 0));
  EXPECT_EQ(Kd.HotKeys[1].Scan, 0x0F);     // the first binding stays
  EXPECT_EQ(Kd.HotKeys[1].Shift, 0x08);
  EXPECT_EQ(Kd.HotKeys[2].Scan, 0);
  EXPECT_EQ(Ki.PopupProc[2].Seg, 0);       // and no slot was taken
}

TEST(ManagerSlots, RemovalProcedureWithoutFreeSlotLeavesNoEntry) {
  FakeMachine m;
  uint8_t slot;
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(DefinePopupSlot(slot, ProcA, 0));
  RegisterModule("TSR", ProcB);
  EXPECT_EQ(Kd.Module.Entry.Off, 0);
  EXPECT_EQ(Kd.Module.Entry.Seg, 0);
}

std::string NameAt(FakeMachine& m, FarPtr record) {
  ModuleRecord r = m.Record(record);
  uint8_t* s = m.At(MakeFar(r.Name.Seg, r.Name.Off));
  return std::string(reinterpret_cast<char*>(s + 1), s[0]);
}

TEST(ManagerChain, NewerAndOlderLinksLeadBothWays) {
  FakeMachine m;
  FarPtr a = m.AddCopy(0x3000, "FIRST");
  FarPtr b = m.AddCopy(0x3100, "SECOND");
  RegisterModule("ZEMTSR1.0", ProcA);
  FarPtr self = m.AddressOf(&Kd.Module);

  // Newest first, older links down to the first copy.
  FarPtr head = FindChainHead();
  ASSERT_EQ(head, self);
  EXPECT_EQ(FromFarP(Kd.Module.Older), b);
  EXPECT_EQ(FromFarP(m.Record(b).Older), a);
  EXPECT_EQ(m.Record(a).Older.Seg, 0);
  // Newer links back up (the answering head's own newer link is nil).
  EXPECT_EQ(FromFarP(m.Record(b).Newer), self);
  EXPECT_EQ(FromFarP(m.Record(a).Newer), b);
  EXPECT_EQ(Kd.Module.Newer.Seg, 0);

  EXPECT_EQ(FindModule("FIRST"), a);
  EXPECT_EQ(FindModule("SECOND"), b);
  EXPECT_EQ(FindModule("ZEMTSR1.0"), self);
  EXPECT_EQ(FindModule("zemtsr1.0"), 0u);    // letter case counts
  EXPECT_EQ(FindModule("FIRS"), 0u);
  EXPECT_EQ(NameAt(m, head), "ZEMTSR1.0");
  EXPECT_EQ(Kd.Module.Version, 0x0400);
  EXPECT_EQ(FromFarP(Kd.Module.Owner), m.AddressOf(&Kd));

  // Leaving the chain: the older copy's newer link is nil again and the
  // next query is answered by it.
  UnregisterModule();
  EXPECT_EQ(m.Record(b).Newer.Seg, 0);
  EXPECT_EQ(FindChainHead(), b);
  EXPECT_FALSE(IsModuleInstalled("ZEMTSR1.0"));
  EXPECT_TRUE(IsModuleInstalled("FIRST"));
}

TEST(ManagerChain, AnswerThroughTheCommunicationAreaLeavesItAsItWas) {
  FakeMachine m;
  FarPtr a = m.AddCopy(0x3000, "AREA");
  m.copyAnswersByArea = true;
  const uint8_t area[4] = {0x11, 0x22, 0x33, 0x44};
  std::memcpy(&m.mem[0x4F0], area, 4);
  EXPECT_EQ(FindChainHead(), a);
  EXPECT_EQ(0, std::memcmp(&m.mem[0x4F0], area, 4));
}

TEST(ManagerChain, NobodyAnsweringMeansNoHead) {
  FakeMachine m;
  EXPECT_EQ(FindChainHead(), 0u);
  EXPECT_FALSE(IsModuleInstalled("ZEMTSR1.0"));
}

class ManagerHooks : public testing::Test {
 protected:
  FakeMachine m;
  FarPtr Own(uint16_t off) { return MakeFar(FakeMachine::kKernelSeg, off); }
  void SetUp() override {
    for (int v = 0; v < 256; ++v) m.SetVector(uint8_t(v), MakeFar(0xF000, uint16_t(v)));
    Manager.ResidentMode = true;
  }
};

TEST_F(ManagerHooks, HookAndUnhookRecordThePreviousVector) {
  EXPECT_FALSE(HookVector(0x09, 0, Own(1)));
  EXPECT_FALSE(HookVector(0x09, kVectorHooksMax + 1, Own(1)));
  ASSERT_TRUE(HookVector(0x09, 3, Own(0x30)));
  EXPECT_FALSE(HookVector(0x08, 3, Own(0x20)));   // number taken
  EXPECT_EQ(m.GetVector(0x09), Own(0x30));
  EXPECT_EQ(FromFarP(Kd.VectorHook[2].Previous), MakeFar(0xF000, 0x09));
  RestoreAllVectors();
  EXPECT_EQ(m.GetVector(0x09), MakeFar(0xF000, 0x09));
  EXPECT_EQ(Kd.VectorHook[2].Active, 0);
  RestoreAllVectors();   // nothing active: changes nothing
  EXPECT_EQ(m.GetVector(0x09), MakeFar(0xF000, 0x09));
}

TEST_F(ManagerHooks, VectorsIntactTestsEveryVectorAtItsHighestEntry) {
  ASSERT_TRUE(HookVector(0x05, 1, Own(0x05)));
  ASSERT_TRUE(HookVector(0x09, 3, Own(0x09)));
  ASSERT_TRUE(HookVector(0x16, 7, Own(0x16)));
  EXPECT_TRUE(VectorsIntact());

  m.SetVector(0x05, MakeFar(0x7000, 0));   // a later program on INT 05h only
  EXPECT_FALSE(VectorsIntact());
  m.SetVector(0x05, Own(0x05));
  m.SetVector(0x09, MakeFar(0x7000, 0));   // on INT 09h
  EXPECT_FALSE(VectorsIntact());
  m.SetVector(0x09, Own(0x09));

  // INT 16h hooked twice: only the higher hook's handler has to be on top.
  ASSERT_TRUE(HookVector(0x16, kVectorHooksMax, Own(0x99)));
  EXPECT_TRUE(VectorsIntact());
  m.SetVector(0x16, Own(0x16));
  EXPECT_FALSE(VectorsIntact());

  Manager.ResidentMode = false;
  m.SetVector(0x16, Own(0x99));
  EXPECT_FALSE(VectorsIntact());
}

TEST_F(ManagerHooks, SwappedOutCopyJudgesAndPatchesTheSnapshot) {
  ASSERT_TRUE(HookVector(0x09, 3, Own(0x09)));
  Kd.SwapActive = 1;
  VectorSnapshot[0x09] = ToFarP(MakeFar(0x7000, 0));   // foreign in the snapshot
  EXPECT_FALSE(VectorsIntact());
  EXPECT_FALSE(ReleaseResident());
  EXPECT_EQ(Kd.RemovalRequested, 0);
  // A foreign handler in the region being exchanged: the kernel has led the
  // vector to its own handler for the pop-up and kept the real one.
  VectorSnapshot[0x09] = ToFarP(Own(0x09));
  Ks.RegionVectors[1] = RegionVector{0x09, ToFarP(MakeFar(0x7000, 0))};
  Ks.RegionVectorCount = 2;
  EXPECT_FALSE(VectorsIntact());
  Ks.RegionVectorCount = 1;
  m.SetVector(0x09, MakeFar(0x7000, 0));                    // live table ignored
  Kd.ModuleLinked = 1;
  Kd.HotKeysEnabled = 1;
  RemovalProcedure();
  EXPECT_EQ(Kd.RemovalResult, 1u);
  EXPECT_EQ(Kd.RemovalRequested, 1);
  EXPECT_EQ(Kd.HotKeysEnabled, 0);
  EXPECT_EQ(Kd.ModuleLinked, 0);
  EXPECT_EQ(FromFarP(VectorSnapshot[0x09]), MakeFar(0xF000, 0x09));
  EXPECT_EQ(m.GetVector(0x09), MakeFar(0x7000, 0));          // untouched
}

TEST_F(ManagerHooks, InstallHooksNineOrElevenByDosVersion) {
  for (uint16_t version : {0x0500, 0x0A00}) {
    Kd = KernelData();
    Manager = ManagerState();
    Kd.DosVersion = version;
    for (int i = 0; i < 13; ++i) Ki.HandlerTable[i] = uint16_t(0x100 + i);
    InstallHooks();
    int active = 0;
    for (const auto& e : Kd.VectorHook) active += e.Active;
    EXPECT_EQ(active, version == 0x0500 ? 9 : 11);   // INT 10h on every version
    EXPECT_EQ(m.GetVector(0x10), Own(0x108));
    EXPECT_EQ(m.GetVector(0x28), Own(0x107));
    EXPECT_EQ(Kd.VectorHook[10].Vector, 0x28);   // hook number 11
    EXPECT_TRUE(Kd.KernelFlags & KF_HOOKED);
    RestoreAllVectors();
  }
}

TEST_F(ManagerHooks, ForeignTimerOwnerIsAdjustedOrBlocksGoingResident) {
  // "SKBI" before the timer handler, the compare-and-jump pattern inside.
  const uint8_t code[] = {0x90, 'S', 'K', 'B', 'I', 0x50, 0x8C, 0xCB, 0x3B, 0xC3, 0x74, 0x05};
  std::memcpy(&m.mem[0x60000 + 0x100 - 5], code, sizeof code);
  m.SetVector(0x08, MakeFar(0x6000, 0x100));
  InstallHooks();   // every run: the foreign program is left alone
  EXPECT_FALSE(Manager.ForeignTimerPending);
  EXPECT_EQ(m.mem[0x60000 + 0x100 + 5], 0x74);
  AdjustForeignTimer();   // going resident
  EXPECT_FALSE(Manager.ForeignTimerPending);
  EXPECT_EQ(m.mem[0x60000 + 0x100 + 5], 0xEB);

  // Without the jump it cannot be adjusted; with CBh before it, it is not
  // foreign at all.
  for (uint8_t before : {uint8_t(0x90), uint8_t(0xCB)}) {
    Manager = ManagerState();
    Kd = KernelData();
    std::memcpy(&m.mem[0x60000 + 0x100 - 5], code, sizeof code);
    m.mem[0x60000 + 0x100 - 5] = before;
    m.mem[0x60000 + 0x100 + 5] = 0x75;
    m.SetVector(0x08, MakeFar(0x6000, 0x100));
    AdjustForeignTimer();
    EXPECT_EQ(Manager.ForeignTimerPending, before != 0xCB);
    EXPECT_EQ(m.mem[0x60000 + 0x100 + 5], 0x75);
  }
}

TEST(ManagerStores, Sizes) {
  EXPECT_EQ(EmsPagesFor(16384), 1);
  EXPECT_EQ(EmsPagesFor(16385), 2);
  EXPECT_EQ(EmsPagesFor(1), 1);
  EXPECT_EQ(XmsKilobytesFor(10000), 20);
  // Two halves of L = size rounded up to even, the second at size + 1: the
  // block holds size + 1 + L bytes, one more than 2 x size for an even size.
  for (uint32_t size : {512u, 513u, 1023u, 1024u, 30001u, 65536u}) {
    uint32_t half = (size + 1) & ~1u;
    EXPECT_GE(uint32_t(XmsKilobytesFor(size)) * 1024, size + 1 + half) << size;
    EXPECT_LT(uint32_t(XmsKilobytesFor(size) - 1) * 1024, size + 1 + half) << size;
  }
  EXPECT_FALSE(DiskRoomFor(20000, 10000));
  EXPECT_TRUE(DiskRoomFor(20001, 10000));
  EXPECT_FALSE(DiskRoomFor(-1, 10000));
}

class ManagerStoreChoice : public testing::Test {
 protected:
  FakeMachine m;
  // The region from 5000:1800 to the end: 0x5000 + 0x280 paragraphs gives
  // 0x2800 - 0x1800 = 4096 bytes.
  FarPtr end = MakeFar(0x5280, 0);
  void TearDown() override { UseXms = false; }
};

TEST_F(ManagerStoreChoice, EmsFirstEvenWithDiskRoom) {
  m.ems = true;
  m.freeBytes[3] = 1 << 20;
  EXPECT_EQ(ChooseSwapStore(end, "C:\\ZEMTSR1.$$$", "C:\\ZEMTSR2.$$$"), kStoreEms);
  EXPECT_EQ(Kd.SwapSize, 4096u);
  EXPECT_EQ(Kd.StoreUnits, 1);
  EXPECT_EQ(Kd.StoreHandle, 7);
  EXPECT_EQ(Kd.PageFrame, 0xE000);
  EXPECT_EQ(Kd.EmsChosen, 1);
  EXPECT_EQ(Kd.KernelFlags & (KF_EMS | KF_XMS), KF_EMS);
  EXPECT_EQ(Kd.SwapFileName[0], 0);   // disk names not copied
}

TEST_F(ManagerStoreChoice, EmsWithoutPageFrameOrPagesFallsThrough) {
  m.ems = true;
  m.pageFrame = 0;
  m.freeBytes[3] = 1 << 20;
  EXPECT_EQ(ChooseSwapStore(end, "C:\\A", "C:\\B"), kStoreDisk);
  EXPECT_EQ(m.emsAllocations, 0);
  m.pageFrame = 0xE000;
  m.emsFree = 0;
  Kd = KernelData();
  EXPECT_EQ(ChooseSwapStore(end, "C:\\A", "C:\\B"), kStoreDisk);
  EXPECT_EQ(Kd.KernelFlags & KF_EMS, 0);
}

TEST_F(ManagerStoreChoice, XmsOnlyWhenSwitchedOnAndEmsDoesNotFit) {
  m.xms = true;
  m.freeBytes[3] = 1 << 20;
  EXPECT_EQ(ChooseSwapStore(end, "C:\\A", "C:\\B"), kStoreDisk);   // off in the product
  UseXms = true;
  Kd = KernelData();
  m.ems = true;
  EXPECT_EQ(ChooseSwapStore(end, "C:\\A", "C:\\B"), kStoreEms);    // EMS preferred
  Kd = KernelData();
  m.emsFree = 0;
  EXPECT_EQ(ChooseSwapStore(end, "C:\\A", "C:\\B"), kStoreXms);
  EXPECT_EQ(Kd.StoreUnits, 9);      // 4097 + 4096 bytes -> 9 KB
  EXPECT_EQ(m.xmsAllocatedKb, 9);
  EXPECT_EQ(Kd.StoreHandle, 3);
  EXPECT_EQ(FromFarP(Kd.XmsEntry), MakeFar(0xF000, 0x1234));
  EXPECT_EQ(Kd.KernelFlags & (KF_EMS | KF_XMS), KF_XMS);
  Kd = KernelData();
  m.xmsLargest = 8;                 // too small: the disk
  EXPECT_EQ(ChooseSwapStore(end, "C:\\A", "C:\\B"), kStoreDisk);
}

TEST_F(ManagerStoreChoice, DiskNeedsStrictlyMoreThanTwoImages) {
  m.freeBytes[3] = 8192;
  EXPECT_EQ(ChooseSwapStore(end, "C:\\ZEMTSR1.$$$", "C:\\ZEMTSR2.$$$"), kStoreNone);
  EXPECT_EQ(Kd.DiskChosen, 0);
  m.freeBytes[3] = 8193;
  EXPECT_EQ(ChooseSwapStore(end, "C:\\ZEMTSR1.$$$", "C:\\ZEMTSR2.$$$"), kStoreDisk);
  EXPECT_EQ(Kd.DiskChosen, 1);
  EXPECT_STREQ(Kd.SwapFileName, "C:\\ZEMTSR1.$$$");
  EXPECT_STREQ(Kd.SwapTempName, "C:\\ZEMTSR2.$$$");
  EXPECT_EQ(Kd.SwapFileName[sizeof Kd.SwapFileName - 1], 0);
  EXPECT_EQ(Kd.KernelFlags & (KF_EMS | KF_XMS), 0);
}

TEST_F(ManagerStoreChoice, DiskNamesAndDrives) {
  for (auto& f : m.freeBytes) f = 1 << 20;
  // The longest name the field holds with its terminating zero, and one more.
  std::string longest = "C:\\" + std::string(sizeof Kd.SwapFileName - 4, 'X');
  std::string tooLong = longest + "Y";
  EXPECT_EQ(ChooseSwapStore(end, StrRef(longest.c_str()), "C:\\B"), kStoreDisk);
  EXPECT_EQ(std::string(Kd.SwapFileName), longest);
  Kd = KernelData();
  EXPECT_EQ(ChooseSwapStore(end, StrRef(tooLong.c_str()), "C:\\B"), kStoreNone);
  EXPECT_EQ(Kd.SwapFileName[0], 0);   // not copied
  EXPECT_EQ(ChooseSwapStore(end, "C:\\A", StrRef(tooLong.c_str())), kStoreNone);
  EXPECT_EQ(ChooseSwapStore(end, "", "C:\\B"), kStoreNone);

  EXPECT_EQ(ChooseSwapStore(end, "d:\\SWAP", "d:\\TEMP"), kStoreDisk);
  EXPECT_EQ(m.lastDriveAsked, 4);
  m.drive = 'E';
  EXPECT_EQ(ChooseSwapStore(end, "SWAP", "TEMP"), kStoreDisk);
  EXPECT_EQ(m.lastDriveAsked, 5);
  EXPECT_EQ(ChooseSwapStore(end, "1:SWAP", "1:TEMP"), kStoreNone);
}

TEST_F(ManagerStoreChoice, EmptyRegionIsRefused) {
  m.ems = true;
  EXPECT_EQ(ChooseSwapStore(MakeFar(0x5180, 0), "C:\\A", "C:\\B"), kStoreNone);
  EXPECT_EQ(m.emsAllocations, 0);
}

}  // namespace
}  // namespace zem
