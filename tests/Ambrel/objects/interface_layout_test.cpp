// The slot order of every interface of the service library. Provider plug-ins and clients are
// built separately and call these tables by position, so a method moved, added or removed in a
// header must fail here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "slot_probe.h"
#include "interfaces/IWeatherClient.h"
#include "interfaces/IWeatherData.h"
#include "interfaces/IWeatherInfo.h"
#include "interfaces/IWeatherProvider.h"
#include "interfaces/IWeatherServer.h"
#include "interfaces/IWeatherSource.h"
#include "interfaces/IWeatherSourceManager.h"
#include "interfaces/IWeatherStorage.h"

namespace {

using qor::test::SlotOf;

// One expected entry: the member name for failure messages, the slot that SlotOf read from the
// member pointer (empty when the member is not virtual), and the position the binary contract
// fixes for it.
struct Slot {
  std::string name;
  // Empty when SlotOf finds no virtual bit in the member pointer, for example when a method lost
  // its virtual keyword.
  std::optional<std::size_t> actual;
  std::size_t expected;
};

// Every interface here starts with IUnknown's three entries. Callers built elsewhere reach
// QueryInterface, AddRef and Release at exactly 0, 1 and 2.
template <class I>
std::vector<Slot> UnknownSlots() {
  return {{"QueryInterface", SlotOf(&I::QueryInterface), 0},
          {"AddRef", SlotOf(&I::AddRef), 1},
          {"Release", SlotOf(&I::Release), 2}};
}

// Used by each test after its list is complete, so all entries of one interface are checked in one
// call.
void ExpectSlots(const std::vector<Slot>& slots) {
  for (const Slot& s : slots) {
    // ASSERT_TRUE returns from this helper at the first non-virtual entry, before the empty
    // optional would be dereferenced. The remaining entries go unchecked, but the calling test
    // still runs its table-end check.
    ASSERT_TRUE(s.actual.has_value()) << s.name << " is not virtual";
    EXPECT_EQ(*s.actual, s.expected) << s.name;
  }
}

// A method declared after the interface's own shows where its table ends: right after the last
// listed slot, or after the destructor where the interface has one (g++ gives a virtual
// destructor two entries: the complete and the deleting destructor).
template <class I>
struct Extended : I {
  // Pure virtual and declared in a class derived from I, so it takes the first index past
  // everything in I's table, including any destructor entries.
  virtual void NextSlot() = 0;
};

// Only the return value matters: Extended<I> is never instantiated as an object, it just lends its
// member pointer.
template <class I>
std::size_t FirstSlotAfter() {
  // value() cannot throw here because NextSlot is declared virtual, so SlotOf always finds the
  // virtual bit.
  return SlotOf(&Extended<I>::NextSlot).value();
}

// Added to the slot after an interface's last listed method whenever that interface declares a
// virtual destructor.
constexpr std::size_t kDestructorEntries = 2;

TEST(InterfaceLayout, WeatherData) {
  auto slots = UnknownSlots<IWeatherData>();
  // Positions 3 to 14 follow the header's declaration order. Swapping, say, GetTime and GetCount
  // in the header would make both entries fail.
  slots.insert(slots.end(), {{"GetRequestId", SlotOf(&IWeatherData::GetRequestId), 3},
                             {"GetStatus", SlotOf(&IWeatherData::GetStatus), 4},
                             {"GetTime", SlotOf(&IWeatherData::GetTime), 5},
                             {"GetCount", SlotOf(&IWeatherData::GetCount), 6},
                             {"GetItem", SlotOf(&IWeatherData::GetItem), 7},
                             {"SetRequestId", SlotOf(&IWeatherData::SetRequestId), 8},
                             {"SetStatus", SlotOf(&IWeatherData::SetStatus), 9},
                             {"SetTime", SlotOf(&IWeatherData::SetTime), 10},
                             {"Clear", SlotOf(&IWeatherData::Clear), 11},
                             {"AddItem", SlotOf(&IWeatherData::AddItem), 12},
                             {"Save", SlotOf(&IWeatherData::Save), 13},
                             {"Load", SlotOf(&IWeatherData::Load), 14}});
  // Checks the listed positions. The line below then checks that nothing else sits between Load
  // and the end of the table.
  ExpectSlots(slots);
  // Load is the last listed method at 14. The two destructor entries take 15 and 16, so NextSlot
  // lands at 17. Any extra virtual method in the interface would push it past 17.
  EXPECT_EQ(FirstSlotAfter<IWeatherData>(), 15 + kDestructorEntries);
}

TEST(InterfaceLayout, WeatherInfo) {
  auto slots = UnknownSlots<IWeatherInfo>();
  slots.insert(slots.end(), {{"GetDate", SlotOf(&IWeatherInfo::GetDate), 3},
                             {"GetHour", SlotOf(&IWeatherInfo::GetHour), 4},
                             {"IsEmpty", SlotOf(&IWeatherInfo::IsEmpty), 5},
                             {"GetValue", SlotOf(&IWeatherInfo::GetValue), 6},
                             {"GetLowValue", SlotOf(&IWeatherInfo::GetLowValue), 7},
                             {"GetHighValue", SlotOf(&IWeatherInfo::GetHighValue), 8},
                             {"GetUnits", SlotOf(&IWeatherInfo::GetUnits), 9},
                             {"SetUnits", SlotOf(&IWeatherInfo::SetUnits), 10},
                             {"SetDate", SlotOf(&IWeatherInfo::SetDate), 11},
                             {"SetHour", SlotOf(&IWeatherInfo::SetHour), 12},
                             {"SetValue", SlotOf(&IWeatherInfo::SetValue), 13},
                             {"Merge", SlotOf(&IWeatherInfo::Merge), 14},
                             {"Save", SlotOf(&IWeatherInfo::Save), 15},
                             {"Load", SlotOf(&IWeatherInfo::Load), 16}});
  ExpectSlots(slots);
  // Load sits at 16 and the destructor takes 17 and 18, so the first free slot is 19.
  EXPECT_EQ(FirstSlotAfter<IWeatherInfo>(), 17 + kDestructorEntries);
}

TEST(InterfaceLayout, WeatherServer) {
  auto slots = UnknownSlots<IWeatherServer>();
  slots.insert(slots.end(),
               {{"RegisterClient", SlotOf(&IWeatherServer::RegisterClient), 3},
                {"UnregisterClient", SlotOf(&IWeatherServer::UnregisterClient), 4},
                {"Attach", SlotOf(&IWeatherServer::Attach), 5},
                {"Detach", SlotOf(&IWeatherServer::Detach), 6},
                {"RemoveAllRequests", SlotOf(&IWeatherServer::RemoveAllRequests), 7},
                {"AddDefaultSourceRequest", SlotOf(&IWeatherServer::AddDefaultSourceRequest), 8},
                {"AddRequest", SlotOf(&IWeatherServer::AddRequest), 9},
                {"RemoveRequest", SlotOf(&IWeatherServer::RemoveRequest), 10},
                {"UpdateRequest", SlotOf(&IWeatherServer::UpdateRequest), 11},
                {"UpdateAll", SlotOf(&IWeatherServer::UpdateAll), 12},
                {"ShowOptions", SlotOf(&IWeatherServer::ShowOptions), 13},
                {"IsSourceInUse", SlotOf(&IWeatherServer::IsSourceInUse), 14}});
  ExpectSlots(slots);
  // IsSourceInUse is last at 14. The destructor fills 15 and 16, and NextSlot comes at 17.
  EXPECT_EQ(FirstSlotAfter<IWeatherServer>(), 15 + kDestructorEntries);
}

TEST(InterfaceLayout, WeatherStorage) {
  auto slots = UnknownSlots<IWeatherStorage>();
  slots.insert(slots.end(), {{"PutWeatherData", SlotOf(&IWeatherStorage::PutWeatherData), 3},
                             {"GetWeatherData", SlotOf(&IWeatherStorage::GetWeatherData), 4},
                             {"Clear", SlotOf(&IWeatherStorage::Clear), 5}});
  ExpectSlots(slots);
  // Only three methods follow IUnknown. Clear at 5 and the destructor at 6 and 7 put NextSlot at
  // 8.
  EXPECT_EQ(FirstSlotAfter<IWeatherStorage>(), 6 + kDestructorEntries);
}

TEST(InterfaceLayout, WeatherSource) {
  auto slots = UnknownSlots<IWeatherSource>();
  slots.insert(slots.end(),
               {{"GetId", SlotOf(&IWeatherSource::GetId), 3},
                {"GetName", SlotOf(&IWeatherSource::GetName), 4},
                {"GetFile", SlotOf(&IWeatherSource::GetFile), 5},
                {"GetProviderCaps", SlotOf(&IWeatherSource::GetProviderCaps), 6},
                {"GetProviderDescription", SlotOf(&IWeatherSource::GetProviderDescription), 7},
                {"GetCodeType", SlotOf(&IWeatherSource::GetCodeType), 8},
                {"GetCodeTypeMask", SlotOf(&IWeatherSource::GetCodeTypeMask), 9},
                {"GetDefaultCodeType", SlotOf(&IWeatherSource::GetDefaultCodeType), 10},
                {"SetId", SlotOf(&IWeatherSource::SetId), 11},
                {"SetName", SlotOf(&IWeatherSource::SetName), 12},
                {"SetFile", SlotOf(&IWeatherSource::SetFile), 13},
                {"SetDefaultCodeType", SlotOf(&IWeatherSource::SetDefaultCodeType), 14},
                {"LoadProviderInfo", SlotOf(&IWeatherSource::LoadProviderInfo), 15},
                {"GetIcon", SlotOf(&IWeatherSource::GetIcon), 16}});
  ExpectSlots(slots);
  // GetIcon ends the list at 16, so NextSlot is 17 plus the two destructor entries, that is 19.
  EXPECT_EQ(FirstSlotAfter<IWeatherSource>(), 17 + kDestructorEntries);
}

TEST(InterfaceLayout, WeatherSourceManager) {
  using M = IWeatherSourceManager;
  auto slots = UnknownSlots<M>();
  slots.insert(slots.end(), {{"GetCount", SlotOf(&M::GetCount), 3},
                             {"AddSource", SlotOf(&M::AddSource), 4},
                             {"DeleteSource", SlotOf(&M::DeleteSource), 5},
                             {"DeleteSourceById", SlotOf(&M::DeleteSourceById), 6},
                             {"GetSource", SlotOf(&M::GetSource), 7},
                             {"GetSourceById", SlotOf(&M::GetSourceById), 8},
                             {"SetDefaultSourceId", SlotOf(&M::SetDefaultSourceId), 9},
                             {"GetDefaultSourceId", SlotOf(&M::GetDefaultSourceId), 10},
                             {"GetDefaultSource", SlotOf(&M::GetDefaultSource), 11},
                             {"FindSource", SlotOf(&M::FindSource), 12},
                             {"Reload", SlotOf(&M::Reload), 13},
                             {"CheckNewSource", SlotOf(&M::CheckNewSource), 14}});
  ExpectSlots(slots);
  // Same shape as the server: CheckNewSource at 14, destructor at 15 and 16, NextSlot at 17.
  EXPECT_EQ(FirstSlotAfter<M>(), 15 + kDestructorEntries);
}

// A provider's table: the interface ends at slot 14 and leaves slot 15 to the object (a plug-in's
// destructor, the built-in provider's AppendQuery).
TEST(InterfaceLayout, WeatherProvider) {
  using P = IWeatherProvider;
  // Reserved1 and Reserved2 are pinned like real methods, because their slots keep GetWeather and
  // everything after it in place.
  auto slots = UnknownSlots<P>();
  slots.insert(slots.end(), {{"GetCaps", SlotOf(&P::GetCaps), 3},
                             {"GetName", SlotOf(&P::GetName), 4},
                             {"GetDescription", SlotOf(&P::GetDescription), 5},
                             {"GetCodeTypes", SlotOf(&P::GetCodeTypes), 6},
                             {"GetParam", SlotOf(&P::GetParam), 7},
                             {"GetIcon", SlotOf(&P::GetIcon), 8},
                             {"SetParam", SlotOf(&P::SetParam), 9},
                             {"Reserved1", SlotOf(&P::Reserved1), 10},
                             {"Reserved2", SlotOf(&P::Reserved2), 11},
                             {"GetWeather", SlotOf(&P::GetWeather), 12},
                             {"GetLogo", SlotOf(&P::GetLogo), 13},
                             {"GetHomePage", SlotOf(&P::GetHomePage), 14}});
  ExpectSlots(slots);
  // No destructor entries are added: NextSlot takes 15 right after GetHomePage. A virtual
  // destructor declared in this interface would move it to 17 and take over the slot the objects
  // use.
  EXPECT_EQ(FirstSlotAfter<P>(), 15u);
}

// Clients implement this one: two slots after IUnknown and no destructor in the table.
TEST(InterfaceLayout, WeatherClient) {
  // Clients are built outside the library, so the service calls OnWeatherData and OnNotice by
  // these two positions.
  auto slots = UnknownSlots<IWeatherClient>();
  slots.insert(slots.end(), {{"OnWeatherData", SlotOf(&IWeatherClient::OnWeatherData), 3},
                             {"OnNotice", SlotOf(&IWeatherClient::OnNotice), 4}});
  ExpectSlots(slots);
  // OnNotice ends at 4 and NextSlot follows at 5; a virtual destructor in this interface would
  // have put it at 7.
  EXPECT_EQ(FirstSlotAfter<IWeatherClient>(), 5u);
}

// The identifiers are part of the binary contract as well: written here as text so that a
// mistyped byte in a header shows.
TEST(InterfaceLayout, IdentifiersMatchTheirText) {
  // Pairs the expected text with the address of the identifier constant declared in the header.
  struct Case {
    const char* text;
    const IID* iid;
  } cases[] = {
      {"2A4CF642-8703-4248-8D38-20290533F2C9", &IID_IWeatherData},
      {"DE010DDC-2119-4179-8043-6534CE2ABB8B", &IID_IWeatherInfo},
      {"D641E362-2D51-4764-B894-F173908ABE92", &IID_IWeatherServer},
      {"84CDD472-9A46-4495-95D1-557D75AF195F", &IID_IWeatherStorage},
      {"57C39676-4604-4BCD-BBF9-978E610F2DA0", &IID_IWeatherSource},
      {"9F163547-71B3-4593-A3D2-C13C8B29A585", &IID_IWeatherSourceManager},
      {"5FE088A2-E161-4FD7-9EDE-BC9677BFFD63", &IID_IWeatherProvider},
      {"82966B5C-77C6-416A-B700-648DE728B198", &IID_IWeatherClient},
  };
  // Each identifier is formatted and compared on its own, so one wrong header constant fails only
  // its own case.
  for (const Case& c : cases) {
    const IID& g = *c.iid;
    char text[40];
    // Prints the identifier in the common 8-4-4-4-12 upper-case hex form. Data1 uses 8 digits,
    // Data2 and Data3 use 4 each, then the first two Data4 bytes, a dash, and the last six. The 36
    // characters and terminator fit in 40. Data1 is cast because %X takes an unsigned int.
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    // The comparison is case-sensitive, so the expected texts must stay upper case to match %X.
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
