// The weather-sources screen of one favourite against a stand-in service: which sources it lists
// and how it describes them, a tap that makes a source the default, the source menu's commands,
// the city-code question for a source that needs a code, and what closing the screen stores.
#include "binding/weather_globals.h"
#include "cities/favorite_city.h"
#include "fake_service.h"
#include "registry/vo_registry.h"
#include "screen_test_support.h"
#include "screens/screen_services.h"
#include "screens/sources_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using screens_test::CRecordingManager;

#define CITIES u"Software\\Qor Software House\\QOR Weather\\Cities"

std::string Narrow(LPCWSTR text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text);
  return out;
}

CWeatherSourcesDialog& D(const CComPtr<CWeatherSourcesDialog>& dialog) { return *dialog.Get(); }

class SourcesScreenTest : public qor::test::FakeServiceTest {
 protected:
  void SetUp() override {
    FakeServiceTest::SetUp();
    AddSource(1, u"Built-in", 31);
    AddSource(3, NWS_SOURCE_NAME, 0);
    AddSource(4, u"Needs a code", 3);  // the cities database's code numbers: none here
    manager_ = new CRecordingManager(nullptr);
    // the user cancels the city-code dialog unless a test answers it
    ScreenServices().editCityCode = [](CString&) { return FALSE; };
    city_.id = 4567;
    city_.Name = u"Oslo";
    city_.ShortCountry = u"NO";
    city_.Latitude = 3600;
    city_.Longitude = 600;
    ASSERT_TRUE(city_.SetSource(1, TRUE, u"04567"));
    city_.FindSource(1)->RequestID = 100;
    city_.ChosenSource = 1;
    TakeLog();
  }
  void TearDown() override {
    ScreenServices().editCityCode = nullptr;
    manager_->Release();
    // the stand-in library goes while this test's device is still there, not at the process's end
    GetWeatherGlobals().Unload();
  }

  // Source 2 (by latitude and longitude), used by the city with a request of its own.
  void UseCoordinatesSource() {
    AddSource(2, u"Coordinates", 0);
    ASSERT_TRUE(city_.SetSource(2, TRUE, u"1.000|2.000"));
    city_.FindSource(2)->RequestID = 101;
  }
  CComPtr<CWeatherSourcesDialog> Open() {
    CComPtr<CWeatherSourcesDialog> dialog(new CWeatherSourcesDialog(&city_));
    return dialog;
  }
  DIALOG_OBJECT_INFO Info(int id = -1) {
    DIALOG_OBJECT_INFO info;
    info.manager = manager_;
    info.id = id;
    return info;
  }
  int Int(CWeatherSourcesDialog& dialog, LPCWSTR name) {
    int value = -99;
    EXPECT_EQ(S_OK, dialog.GetInt(name, &value)) << Narrow(name);
    return value;
  }
  std::string Value(CWeatherSourcesDialog& dialog, LPCWSTR name) {
    CBstr text;
    if (dialog.Values().GetString(name, text.Out()) != S_OK) return "<none>";
    return Narrow(text.Text());
  }
  void Close(CWeatherSourcesDialog& dialog) {
    const DIALOG_OBJECT_INFO info = Info();
    dialog.OnEvent(&info, DIALOG_EVENT_CLOSED, 0, nullptr);
  }
  void Command(CWeatherSourcesDialog& dialog, int command, INT_PTR extra = 0) {
    const DIALOG_OBJECT_INFO info = Info();
    dialog.OnEvent(&info, DIALOG_EVENT_COMMAND, command, reinterpret_cast<void*>(extra));
  }
  bool Saved() {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, CITIES u"\\4567", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  CRecordingManager* manager_ = nullptr;
  CFavoriteCity city_;
};

TEST_F(SourcesScreenTest, ListsTheSourcesAndHowTheCityUsesThem) {
  const auto dialog = Open();
  // Oslo is not in the United States: no National Weather Service
  EXPECT_EQ(2, Int(D(dialog), u"WS_Count"));
  EXPECT_EQ("Built-in", Value(D(dialog), u"WS_Name0"));
  EXPECT_EQ("Needs a code", Value(D(dialog), u"WS_Name1"));
  EXPECT_EQ("This source is used as Default", Value(D(dialog), u"SourceInfo0"));
  EXPECT_EQ("This source is not used", Value(D(dialog), u"SourceInfo1"));
  EXPECT_EQ(1, Int(D(dialog), u"WSIsUsed"));  // the selected row starts at the first

  city_.ShortCountry = u"us";
  const auto american = Open();
  EXPECT_EQ(3, Int(D(american), u"WS_Count"));
  EXPECT_EQ(std::string("US National Weather Service"), Value(D(american), u"WS_Name1"));

  // only the first ten sources of the service are listed
  for (INT32 id = 10; id < 22; ++id) AddSource(id, u"More", 31);
  EXPECT_EQ(10, Int(D(Open()), u"WS_Count"));

  // the source rows leave their selection to their plugins; other controls are selectable
  int type = -1;
  DIALOG_OBJECT_INFO row = Info(5003), other = Info(100);
  EXPECT_EQ(S_FALSE, dialog->GetSelectionType(&row, 0, &type));
  EXPECT_EQ(S_OK, dialog->GetSelectionType(&other, 0, &type));
  EXPECT_EQ(1, type);
}

TEST_F(SourcesScreenTest, WithoutTheServiceNothingIsListedOrAnswered) {
  CComPtr<CWeatherSourcesDialog> dialog(new CWeatherSourcesDialog(nullptr));
  int value = -1;
  EXPECT_NE(S_OK, dialog->GetInt(u"WS_Count", &value));
  EXPECT_EQ(0, dialog->GetCount());
  Close(D(dialog));
  EXPECT_EQ("", TakeLog());
}

// A tapped row becomes the default with the code built for its location type, and the screen
// closes; closing stores the choice and asks the service for the new source.
TEST_F(SourcesScreenTest, ATappedSourceBecomesTheDefaultAndClosingAsksTheService) {
  AddSource(2, u"Coordinates", 0);
  const auto dialog = Open();
  ASSERT_EQ(3, dialog->GetCount());
  ASSERT_EQ(2u, dialog->GetSourceId(1));
  const DIALOG_OBJECT_INFO row = Info(5001);
  EXPECT_EQ(S_OK, dialog->OnActivate(&row, nullptr));
  EXPECT_EQ(2u, dialog->GetDefaultSource());
  EXPECT_EQ(1, manager_->closed);
  EXPECT_EQ("This source is used as Default", Value(D(dialog), u"SourceInfo1"));
  EXPECT_EQ("This source is used", Value(D(dialog), u"SourceInfo0"));
  EXPECT_EQ("", TakeLog());  // nothing before the screen closes
  Close(D(dialog));
  EXPECT_EQ(2u, city_.ChosenSource);
  EXPECT_EQ(CString(u"60.000|10.000"), city_.GetCityCode(2));
  const std::string log = TakeLog();
  EXPECT_NE(std::string::npos, log.find("add 2 60.000|10.000\n")) << log;
  EXPECT_NE(std::string::npos, log.find("update 1 ")) << log;  // a new source: its forecast when due
  EXPECT_TRUE(Saved());
  EXPECT_EQ(2u, CVORegistry(HKEY_CURRENT_USER, CITIES u"\\4567", FALSE, FALSE).GetDWORD(u"ChosenSource", 0));
}

// A source whose code can't be built asks the user first; cancelled, nothing changes.
TEST_F(SourcesScreenTest, ASourceWithoutACodeAsksForOneBeforeItBecomesTheDefault) {
  std::vector<std::string> asked;
  CString answer;
  ScreenServices().editCityCode = [&](CString& code) {
    asked.push_back(Narrow(code));
    code = answer;
    return answer.IsEmpty() ? FALSE : TRUE;
  };
  const auto dialog = Open();
  const DIALOG_OBJECT_INFO row = Info(5001);
  dialog->OnActivate(&row, nullptr);
  EXPECT_EQ(1u, asked.size());
  EXPECT_EQ(1u, dialog->GetDefaultSource());
  EXPECT_EQ(0, manager_->closed);

  // Blanks confirmed are no code: the source does not become the default without one.
  answer = u"   ";
  dialog->OnActivate(&row, nullptr);
  EXPECT_EQ(2u, asked.size());
  EXPECT_EQ(1u, dialog->GetDefaultSource()) << "a blank code made the source the default";
  EXPECT_EQ(0, manager_->closed);

  answer = u"NO-0301";
  dialog->OnActivate(&row, nullptr);
  EXPECT_EQ(3u, asked.size());
  EXPECT_EQ(4u, dialog->GetDefaultSource());
  EXPECT_EQ(CString(u"NO-0301"), city_.GetCityCode(4));
  EXPECT_EQ(1, manager_->closed);
}

TEST_F(SourcesScreenTest, TheMenuOpensOverTheScreenAndItsClosingCommitsNothing) {
  const auto dialog = Open();
  Command(D(dialog), CWeatherSourcesDialog::COMMAND_MENU, 1);
  Command(D(dialog), CWeatherSourcesDialog::COMMAND_MENU, 0);
  EXPECT_EQ((std::vector<std::u16string>{u"WSMenu:4", u"DefaultWSMenu:4"}), manager_->opened);
  EXPECT_EQ(0, dialog->GetSelectedRow());
  // a command of the menu acts on its row and closes the menu; the menu's closing is not the
  // screen's: nothing is stored yet
  Command(D(dialog), CWeatherSourcesDialog::COMMAND_MENU, 1);
  Command(D(dialog), CWeatherSourcesDialog::COMMAND_MAKE_DEFAULT);
  EXPECT_EQ(1, manager_->closed);
  EXPECT_EQ(1u, dialog->GetDefaultSource()) << "source 4 has no code and none was typed";
  Close(D(dialog));
  EXPECT_EQ("", TakeLog());
  EXPECT_FALSE(Saved());
  // a row past the list opens no menu
  manager_->opened.clear();
  Command(D(dialog), CWeatherSourcesDialog::COMMAND_MENU, 2);
  EXPECT_TRUE(manager_->opened.empty());
}

// "Do not use" keeps the code; "Use" later takes the source again with it; a code edited on an
// unused source makes it used when the screen closes.
TEST_F(SourcesScreenTest, MenuCommandsKeepCodesAndTheCloseStoresWhatChanged) {
  ASSERT_NO_FATAL_FAILURE(UseCoordinatesSource());
  const auto dialog = Open();
  dialog->OnSourceCommand(1, CWeatherSourcesDialog::COMMAND_DONT_USE);
  EXPECT_FALSE(city_.IsSourceChecked(2));
  EXPECT_EQ(CString(u"1.000|2.000"), city_.GetCityCode(2));
  EXPECT_EQ("This source is not used", Value(D(dialog), u"SourceInfo1"));
  dialog->OnSourceCommand(1, CWeatherSourcesDialog::COMMAND_USE);
  EXPECT_TRUE(city_.IsSourceChecked(2));
  EXPECT_EQ(CString(u"1.000|2.000"), city_.GetCityCode(2));
  EXPECT_EQ("This source is used", Value(D(dialog), u"SourceInfo1"));
  Close(D(dialog));
  EXPECT_EQ("", TakeLog()) << "used at opening and at closing, with the same code";
  EXPECT_FALSE(Saved());

  // edit the code of the unused source 4: it is used from now on
  ScreenServices().editCityCode = [](CString& code) {
    code = u"  777 ";
    return TRUE;
  };
  const auto again = Open();
  Command(D(again), CWeatherSourcesDialog::COMMAND_MENU, 2);
  Command(D(again), CWeatherSourcesDialog::COMMAND_EDIT_CODE);
  EXPECT_EQ(CString(u"777"), city_.GetCityCode(4));
  EXPECT_FALSE(city_.IsSourceChecked(4));
  Close(D(again));  // the menu
  EXPECT_EQ("", TakeLog());
  Close(D(again));  // the screen
  EXPECT_TRUE(city_.IsSourceChecked(4));
  const std::string log = TakeLog();
  EXPECT_NE(std::string::npos, log.find("add 4 777\n")) << log;
  EXPECT_EQ(1u, city_.ChosenSource);
}

// Only the default changed: the favourite is saved, no request is sent.
TEST_F(SourcesScreenTest, AChangedDefaultAloneIsSavedWithoutRequests) {
  ASSERT_NO_FATAL_FAILURE(UseCoordinatesSource());
  const auto dialog = Open();
  dialog->OnSourceCommand(1, CWeatherSourcesDialog::COMMAND_MAKE_DEFAULT);
  EXPECT_EQ(2u, dialog->GetDefaultSource());
  EXPECT_EQ(1u, city_.ChosenSource);  // until the screen closes
  Close(D(dialog));
  EXPECT_EQ("", TakeLog());
  EXPECT_EQ(2u, city_.ChosenSource);
  EXPECT_EQ(2u, CVORegistry(HKEY_CURRENT_USER, CITIES u"\\4567", FALSE, FALSE).GetDWORD(u"ChosenSource", 0));
}

}  // namespace
