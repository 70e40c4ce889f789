// The plugin bases and the dialog data objects on their own: integer conditions, conditions asked
// of the dialog's values (where S_FALSE means "no value"), the plugin context's origin, control
// values kept as text, and the input-panel calls made on dialog events.
#include "dialog_fixture.h"
#include "input_panel.h"

namespace {

using namespace XmlLayouts;

// The rows check that a two-character operator such as <= is not read as its one-character prefix,
// that the text is split into name and number at the operator, and that text with no operator or
// no number after it gives INT_CONDITION_NONE with an empty name and 0.
TEST(IntConditionTest, OperatorsAreFoundInTheirOrder) {
  const struct {
    const char16_t* text;
    int op;
    const char* name;
    int value;
  } cases[] = {
      {u"Count>5", INT_CONDITION_GREATER, "Count", 5},
      {u"Count<=3", INT_CONDITION_LESS_EQUAL, "Count", 3},
      {u"A==-2", INT_CONDITION_EQUAL, "A", -2},
      {u"A>=0", INT_CONDITION_GREATER_EQUAL, "A", 0},
      {u"A<7", INT_CONDITION_LESS, "A", 7},
      {u"Count", INT_CONDITION_NONE, "", 0},
      {u"Count>many", INT_CONDITION_NONE, "", 0},
  };
  for (const auto& c : cases) {
    const INT_CONDITION condition = ParseIntCondition(c.text);
    // Narrow turns the UTF-16 case text into the failure message, so a failing row names itself.
    EXPECT_EQ(c.op, condition.op) << layout_test::Narrow(c.text);
    EXPECT_EQ(c.name, layout_test::Narrow(condition.name)) << layout_test::Narrow(c.text);
    EXPECT_EQ(c.value, condition.value) << layout_test::Narrow(c.text);
  }
}

// A dialog object whose data source answers with a chosen result.
class CAnsweringDialog : public layout_test::CRecordingDialog {
 public:
  CAnsweringDialog() : CRecordingDialog("S", nullptr) {}
  // The value is 3 whatever the result, so only the returned HRESULT tells the plugin whether the
  // condition can hold.
  STDMETHOD(GetInt)(LPCWSTR, int* value) override {
    *value = 3;
    return answer;
  }
  STDMETHOD(GetString)(LPCWSTR, BSTR* value) override {
    *value = answer == E_FAIL ? nullptr : SysAllocString(u"on");
    return answer;
  }
  HRESULT answer = S_OK;
};

class ConditionTest : public layout_test::DialogTest {};

TEST_F(ConditionTest, OnlyAnAnswerOfTheSourceCounts) {
  CComPtr<CAnsweringDialog> object(new CAnsweringDialog);
  const auto content = OpenLayout(
      "<Layouts><Layout Name='L'><Plugins>"
      "<Plugin Name='Int' Class='Qor.LSP.Smart' BoundRect='0,0,10,10'><String Name='IntCondition' Value='N>=3'/>"
      "<Point Name='ExtraSize' X='0' Y='5'/></Plugin>"
      "<Plugin Name='Text' Class='Qor.LSP.Smart' BoundRect='0,0,10,10'><String Name='Condition' Value='Mode==on'/>"
      "<String Name='IntCondition' Value='N>100'/></Plugin>"
      "<Plugin Name='Align' Class='Qor.LSP.Smart' BoundRect='0,0,10,10'><String Name='Align' Value='right'/></Plugin>"
      "</Plugins></Layout><Rules><Default><UseLayout Name='L'/></Default></Rules></Layouts>",
      object.Get());
  ASSERT_TRUE(content);
  auto* byInt = PluginAs<CSmartDialogPlugin>(*content, u"Int");
  auto* byText = PluginAs<CSmartDialogPlugin>(*content, u"Text");
  // Align 'right' is read as 2.
  EXPECT_EQ(2, PluginAs<CSmartDialogPlugin>(*content, u"Align")->GetAlign());
  // With S_OK, N>=3 holds for the 3 given, while Text's own N>100 would fail, so Text holding
  // shows its Condition is tested instead. Under S_FALSE and E_FAIL both fail, and the selection
  // type (1 or 0) and the ExtraSize height (5 or 0) follow the condition.
  for (const HRESULT answer : {S_OK, S_FALSE, E_FAIL}) {
    object->answer = answer;
    const bool holds = answer == S_OK;
    EXPECT_EQ(holds, byInt->TestCondition() != FALSE) << answer;
    EXPECT_EQ(holds, byText->TestCondition() != FALSE) << answer;  // Condition wins over IntCondition
    int type = -1;
    byInt->GetSelectionType(0, &type);
    EXPECT_EQ(holds ? 1 : 0, type);
    SIZE extra{-1, -1};
    byInt->GetExtraSize(nullptr, &extra);
    EXPECT_EQ(holds ? 5 : 0, extra.cy);
  }
}

// The bag holds values only under ids 1, 3, 5 and 7. The rect and point are shifted by the origin:
// left 10 + 100 = 110, bottom 40 + 200 = 240, and centre x 5 + 100 = 105 comes from the stored
// point, not from the rect. GetLeftTop finds nothing and returns E_FAIL, GetCollection gives
// E_FAIL, and GetInt throws CQorException instead of returning a code.
TEST(PluginContextTest, OriginMovesTheReservedPositions) {
  CDataBag bag;
  AddDataBagRect(bag, DataBagId(1), RECT{10, 20, 30, 40});
  AddDataBagPoint(bag, DataBagId(3), POINT{5, 6});
  AddDataBagString(bag, DataBagId(5), CString(u"Name"));
  AddDataBagInt(bag, DataBagId(7), 0);
  CComPtr<CPluginCtxImpl> context(new CPluginCtxImpl(bag));
  context->SetOrigin(POINT{100, 200});
  RECT rect;
  ASSERT_EQ(S_OK, context->GetBoundRect(&rect));
  EXPECT_EQ(110, rect.left);
  EXPECT_EQ(240, rect.bottom);
  POINT centre;
  ASSERT_EQ(S_OK, context->GetCenter(&centre));
  EXPECT_EQ(105, centre.x);
  POINT leftTop;
  EXPECT_EQ(E_FAIL, context->GetLeftTop(&leftTop));
  EXPECT_TRUE(context->IsBoldFontOff());
  CBstr name;
  ASSERT_EQ(S_OK, context->GetName(name.Out()));
  EXPECT_EQ(std::u16string(u"Name"), name.Text());
  void* collection = nullptr;
  EXPECT_EQ(E_FAIL, context->GetCollection(u"Any", &collection));
  EXPECT_THROW(context->GetInt(u"Any", nullptr), CQorException);
}

// Integers are stored as text: "2" reads back as text, while text that is not a number makes
// GetInt fail and zero its output (9 becomes 0). Names are matched with case, SetIntById stores
// under the decimal id "5000", and the full UINT range round-trips.
TEST(ControlValuesTest, IntegersAreTextAndNamesKeepTheirCase) {
  CComPtr<CControlValues> values(new CControlValues);
  values->SetInt(u"Size", 2);
  CBstr text;
  ASSERT_EQ(S_OK, values->GetString(u"Size", text.Out()));
  EXPECT_EQ(std::u16string(u"2"), text.Text());
  values->SetString(u"Word", u"abc");
  UINT number = 9;
  EXPECT_EQ(E_FAIL, values->GetInt(u"Word", &number));
  EXPECT_EQ(0u, number);
  EXPECT_EQ(E_FAIL, values->GetInt(u"size", &number));  // another name
  values->SetIntById(5000, 4294967295u);
  ASSERT_EQ(S_OK, values->GetString(u"5000", text.Out()));
  EXPECT_EQ(std::u16string(u"4294967295"), text.Text());
  ASSERT_EQ(S_OK, values->GetIntById(5000, &number));
  EXPECT_EQ(4294967295u, number);
  EXPECT_EQ(E_INVALIDARG, values->SetString(nullptr, u"x"));
}

// The defaults are selection type 1 and a data source that answers S_FALSE ("no value").
// QueryService hands out the object's own Values for IID_IControlValues and returns S_FALSE, not
// an error, for any other service. DIALOG_EVENT_CLOSED runs the close listener.
TEST(DialogWithControlsTest, DefaultsAndServices) {
  CComPtr<CDialogWithControls> object(new CDialogWithControls);
  int type = 0;
  EXPECT_EQ(S_OK, object->GetSelectionType(nullptr, 0, &type));
  EXPECT_EQ(1, type);
  CComPtr<IControlValues> values;
  EXPECT_EQ(S_OK, object->QueryService(IID_IControlValues, values.OutVoid()));
  EXPECT_EQ(&object->Values(), values.Get());
  CComPtr<IUnknown> other;
  EXPECT_EQ(S_FALSE, object->QueryService(IID_IDialogPlugin, other.OutVoid()));
  CComPtr<IDialogDataSource> source;
  EXPECT_EQ(S_OK, object->QueryInterface(IID_IDialogDataSource, source.OutVoid()));
  int value = 0;
  EXPECT_EQ(S_FALSE, source->GetInt(u"Any", &value));
  bool closed = false;
  object->SetCloseListener([&] { closed = true; });
  object->OnEvent(nullptr, DIALOG_EVENT_CLOSED, 0, nullptr);
  EXPECT_TRUE(closed);
}

std::vector<std::string> g_shellCalls;
BOOL RecordForeground(HWND) {
  g_shellCalls.push_back("foreground");
  return TRUE;
}
BOOL RecordFullScreen(HWND, DWORD flags) {
  g_shellCalls.push_back("fullscreen " + std::to_string(flags));
  return TRUE;
}
BOOL RecordSip(HWND, int state) {
  g_shellCalls.push_back("sip " + std::to_string(state));
  return TRUE;
}

TEST(InputPanelTest, ShellCallsPerEvent) {
  const INPUT_PANEL_CALLS calls = {&RecordForeground, &RecordFullScreen, &RecordSip};
  SetInputPanelCalls(&calls);
  const struct {
    int code;
    LPARAM parameter;
    HRESULT result;
    std::vector<std::string> expected;
  } cases[] = {
      {DIALOG_EVENT_TOP, 0, S_OK, {"foreground", "fullscreen 1", "sip 1"}},
      {DIALOG_EVENT_ACTIVE_AGAIN, 0, S_OK, {"foreground", "fullscreen 1", "sip 1"}},
      {DIALOG_EVENT_WINDOW_ACTIVATED, 1, S_OK, {"foreground", "fullscreen 1", "sip 1"}},
      {DIALOG_EVENT_WINDOW_ACTIVATED, 0, S_FALSE, {}},
      {DIALOG_EVENT_CLOSED, 0, S_OK, {"sip 2"}},
      {DIALOG_EVENT_DONE, 0, S_OK, {"sip 2"}},
      {DIALOG_EVENT_COMMAND, 15, S_OK, {"sip 2"}},
      {DIALOG_EVENT_COMMAND, 16, S_FALSE, {}},
  };
  for (const auto& c : cases) {
    g_shellCalls.clear();
    // Events that bring the dialog forward (top, active again, or activation with a nonzero
    // parameter) give foreground, full screen 1 and panel 1. Closed, done and command 15 give
    // panel 2 only. Deactivation and command 16 return S_FALSE and make no call.
    EXPECT_EQ(c.result, UpdateInputPanelForControl(nullptr, c.code, c.parameter)) << c.code;
    EXPECT_EQ(c.expected, g_shellCalls) << c.code;
  }
  SetInputPanelCalls(nullptr);
}

}  // namespace
