// The control plugins against a dialog object's control values: check boxes and radio buttons
// (value, strip cell, event 22), dynamic text, the launcher's command and icon cells, and the
// clock without a favourite.
#include "dialog_fixture.h"
#include "picture_support.h"

namespace {

using namespace XmlLayouts;
using layout_test::PixelAt;

// Each test gets a skin named "Controls" and a fresh recording dialog object named "D". The tests
// expect that object to log every event it is sent as an entry such as "D:22".
class ControlPluginsTest : public layout_test::DialogTest {
 protected:
  // The check box and radio button pictures are 8 x 16 strips of two 8 x 8 cells, red in cell 0
  // and green in cell 1, over all-white masks. "Icons" has four cells (red, green, blue, white),
  // and the skin gives IconsHeight 8 and IconsIcons 2.
  void SetUp() override {
    using layout_test::SolidPicture;
    using layout_test::StackedPicture;
    // strips of two 8 x 8 cells: red then green
    const auto strip = StackedPicture(8, {{255, 0, 0}, {0, 255, 0}});
    WriteSkin("Controls", R"(<skin><item>
      <Bitmap Name="Icons" Image="Icons.bmp" Mask="Icons_m.bmp"/>
      <Int Name="IconsHeight" Value="8"/><Int Name="IconsIcons" Value="2"/>
    </item></skin>)",
              {{"CheckBox", strip}, {"CheckBox_m", SolidPicture(8, 16, 255, 255, 255)},
               {"RadioButton", strip}, {"RadioButton_m", SolidPicture(8, 16, 255, 255, 255)},
               {"Icons", StackedPicture(8, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}})},
               {"Icons_m", SolidPicture(8, 32, 255, 255, 255)}});
    object_ = new layout_test::CRecordingDialog("D", &log_);
  }
  // Reads an integer control value from the object. If GetInt does not answer S_OK, the test is
  // marked failed but goes on, and 0 is returned.
  UINT Value(const char16_t* name) {
    UINT value = 0;
    EXPECT_EQ(S_OK, object_->Values().GetInt(name, &value));
    return value;
  }

  // log_ is declared before object_, so it is destroyed after object_ releases the dialog, and the
  // object never writes into a destroyed vector.
  std::vector<std::string> log_;
  CComPtr<layout_test::CRecordingDialog> object_;
};

// Flag starts at 5, not 1, so this checks that any non-zero value counts as checked. The two
// activations then write 0 and 1, never 5 again.
TEST_F(ControlPluginsTest, CheckBoxShowsAnyNonZeroAsCheckedAndToggles) {
  object_->Values().SetInt(u"Flag", 5);
  const auto content = OpenLayout(layout_test::SingleLayout("<Plugin Name='C' Class='Qor.LSP.CheckBox' Skin='Controls' "
                                         "BoundRect='0,0,8,8'><String Name='Text' Value=''/>"
                                         "<String Name='Control' Value='Flag'/></Plugin>"),
                                  object_.Get());
  ASSERT_TRUE(content);
  auto* box = PluginAs<CCheckBoxPlugin>(*content, u"C");
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(box->IsChecked());
  ASSERT_TRUE(layoutManager_->ProcessPaint());
  // 0x07E0 is green at full strength in a 16-bit 5-6-5 pixel, so the checked box drew strip cell
  // 1.
  EXPECT_EQ(0x07E0u, PixelAt(*layoutManager_->GetImage(), 4, 4));  // cell 1, green
  box->OnActivate(nullptr);
  EXPECT_EQ(0u, Value(u"Flag"));
  EXPECT_FALSE(box->IsChecked());
  box->OnActivate(nullptr);
  EXPECT_EQ(1u, Value(u"Flag"));
}

// The radio button's ID is 7, so it counts as chosen only while Choice holds 7. Each activation
// must log event 22, even when Choice is already 7.
TEST_F(ControlPluginsTest, RadioButtonTakesItsIdAsValueAndAlwaysSendsTheCommand) {
  const auto content = OpenLayout(layout_test::SingleLayout("<Plugin Name='R' Class='Qor.LSP.RadioButton' Skin='Controls' ID='7' "
                                         "BoundRect='0,0,100,8'><String Name='Text' Value='Seven'/>"
                                         "<String Name='Control' Value='Choice'/></Plugin>"),
                                  object_.Get());
  ASSERT_TRUE(content);
  auto* radio = PluginAs<CRadioButtonPlugin>(*content, u"R");
  ASSERT_NE(nullptr, radio);
  object_->Values().SetInt(u"Choice", 3);
  // Choice is set after the layout opens, and the cell is read now, so the 3 written here is what
  // the button sees. Cell 1 means some other value is chosen, and cell 0 means this button is
  // chosen.
  EXPECT_EQ(1, radio->GetCell());  // another value is chosen
  // Clearing the log drops the events from opening the layout, so only the two activations are
  // counted.
  log_.clear();
  radio->OnActivate(nullptr);
  EXPECT_EQ(7u, Value(u"Choice"));
  EXPECT_EQ(0, radio->GetCell());
  radio->OnActivate(nullptr);
  EXPECT_EQ((std::vector<std::string>{"D:22", "D:22"}), log_);
}

// A's control "Title" is found in the object's strings and wins over its Text. B's "Other" is at
// first in neither source, so B shows "Fixed". Once "Other" is set in the control values, B's next
// CurrentText call returns it.
TEST_F(ControlPluginsTest, DynamicTextFallsBackToControlValuesThenToItsText) {
  object_->strings["Title"] = u"From source";
  const auto content = OpenLayout(
      layout_test::SingleLayout("<Plugin Name='A' Class='Qor.LSP.SmartText' BoundRect='0,0,100,20'><Int Name='IsDynamic' Value='1'/>"
             "<String Name='Control' Value='Title'/><String Name='Text' Value='Fixed'/></Plugin>"
             "<Plugin Name='B' Class='Qor.LSP.SmartText' BoundRect='0,20,100,20'><Int Name='IsDynamic' Value='1'/>"
             "<String Name='Control' Value='Other'/><String Name='Text' Value='Fixed'/></Plugin>"),
      object_.Get());
  ASSERT_TRUE(content);
  auto* a = PluginAs<CSmartTextPlugin>(*content, u"A");
  auto* b = PluginAs<CSmartTextPlugin>(*content, u"B");
  EXPECT_EQ(CString(u"From source"), a->CurrentText());
  EXPECT_EQ(CString(u"Fixed"), b->CurrentText());
  object_->Values().SetString(u"Other", u"From values");
  EXPECT_EQ(CString(u"From values"), b->CurrentText());
}

TEST_F(ControlPluginsTest, LauncherSendsItsCommandAndPicksItsIconCell) {
  const auto content = OpenLayout(
      layout_test::SingleLayout("<Plugin Name='L' Class='Qor.LSP.Launcher' Skin='Controls' BoundRect='0,0,40,40'>"
             "<String Name='Icons' Value='Icons'/><Int Name='ImageID' Value='1'/><Int Name='Command' Value='1004'/>"
             "<Int Name='Index' Value='3'/></Plugin>"),
      object_.Get());
  ASSERT_TRUE(content);
  auto* launcher = PluginAs<CLauncherPlugin>(*content, u"L");
  ASSERT_NE(nullptr, launcher);
  // ImageID 1 times IconsIcons 2 gives cell 2. With true the cell is one further, 3.
  EXPECT_EQ(2, launcher->GetIconCell(false));  // ImageID 1 x 2 icons per image
  EXPECT_EQ(3, launcher->GetIconCell(true));
  ASSERT_TRUE(layoutManager_->ProcessPaint());
  // 0x001F is full blue in 5-6-5. Pixel 20,20 is the centre of the 40 x 40 bounds, and that is
  // where cell 2 lands.
  EXPECT_EQ(0x001Fu, PixelAt(*layoutManager_->GetImage(), 20, 20));  // cell 2: blue, centred
  log_.clear();
  launcher->OnActivate(nullptr);
  EXPECT_EQ(std::vector<std::string>{"D:22"}, log_);
}

TEST_F(ControlPluginsTest, ClockWithoutAFavouriteDrawsNothing) {
  // The source answers only index 0, with hour 9 and minute 5; for any other index it returns
  // false.
  SetFavouriteTimeSource([](int index, SYSTEMTIME& time) {
    if (index != 0) return false;
    time = SYSTEMTIME{2026, 12, 6, 12, 9, 5, 0, 0};
    return true;
  });
  // T asks for index 4, which the source refuses. U gives no Index, and since only index 0 yields
  // a time, U's expected "9:05" shows it is served from index 0.
  const auto content = OpenLayout(
      layout_test::SingleLayout("<Plugin Name='T' Class='Qor.LSP.Time' BoundRect='0,0,100,30'><Int Name='Index' Value='4'/></Plugin>"
             "<Plugin Name='U' Class='Qor.LSP.Time' BoundRect='0,40,100,30'>"
             "<DefaultFont Face='Tahoma' HeightPxl='20' Color='FFFFFF'/></Plugin>"),
      object_.Get());
  ASSERT_TRUE(content);
  ASSERT_TRUE(layoutManager_->ProcessPaint());
  const CBitmapBuffer& image = *layoutManager_->GetImage();
  // Counts the non-black pixels in two 100 x 30 boxes: T's at the top, and U's 40 pixels lower.
  int lit = 0, litOther = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      litOther += PixelAt(image, x, y) != 0;
      lit += PixelAt(image, x, y + 40) != 0;
    }
  EXPECT_EQ(0, litOther);
  EXPECT_GT(lit, 20);  // "9:05" drawn
  // The source is cleared so that later tests do not inherit it.
  SetFavouriteTimeSource(nullptr);
}

}  // namespace
