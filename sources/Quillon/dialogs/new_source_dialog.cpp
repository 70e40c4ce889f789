/*
 * Runs the dialog that adds a weather source: a name, a provider file chosen through the file
 * browser, and a city code type picked from a list. Choosing a file loads the provider's info,
 * refills the types and fills in a name that is still the default. OK checks that the file exists
 * and that the name is real. It then asks the source manager whether the name, or the file with
 * that type, is taken, before writing the fields to the source and closing.
 */
#include "dialogs/new_source_dialog.h"

#include "browser/file_name_request.h"
#include "dialogs/code_types.h"
#include "dialogs/full_screen_dialog.h"
#include "program/service_help.h"

#include "interfaces/IWeatherSourceManager.h"

#include <win/files.h>
#include <win/message_box.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr LPCWSTR kCaption = u"Qor Weather Service";
constexpr LPCWSTR kDefaultName = u"new source";
// Answers of the manager's check of a new source.
constexpr INT32 kNameUsed = 1;
constexpr INT32 kSameFileAndType = 2;

// Compares with the translated default, so the default counts as no name in any language.
bool IsDefaultName(const CString& name) { return name == LocalizeText(kDefaultName); }

}  // namespace

// Example: "\Windows\metar.dll" gives "metar"; a path with no dot after its last '\' comes back
// whole.
CString FileBaseName(const CString& path) {
  const int slash = path.ReverseFind(u'\\');
  const int dot = path.ReverseFind(u'.');
  if (dot < 0 || slash >= dot) return path;
  return path.Mid(slash + 1, dot - slash - 1);
}

CNewSourceDialog::CNewSourceDialog(IWeatherSource* source, CAmbrel& component)
    : m_source(source), m_component(component) {
  // The dialog holds its own reference to the source until the destructor releases it.
  m_source->AddRef();
  AskForSipPref();
}

CNewSourceDialog::~CNewSourceDialog() { m_source->Release(); }

LRESULT CNewSourceDialog::OnDialogInit() {
  GetLocalizer().LocalizeDialog(m_hWnd);
  m_name = LocalizeText(kDefaultName);
  m_file.Empty();
  // Starts the source with no name, as OnBrowse does before reading the name the provider
  // declares.
  m_source->SetName(u"");
  ShowFields();
  // Until a file is chosen the list offers what every source offers.
  OfferTypes(OfferCodeTypes(WEATHER_CODE_TYPE_UNKNOWN, 0, -1));
  LayOutFields();
  ::SendMessageW(m_hWnd, kCreateBar, 0, 0);
  return TRUE;
}

LRESULT CNewSourceDialog::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  LayOutFields();
  return 0;
}

void CNewSourceDialog::LayOutFields() {
  const HWND name = Item(IDC_SOURCE_NAME), file = Item(IDC_SOURCE_FILE), browse = Item(IDC_BROWSE),
             types = Item(IDC_CODE_TYPES);
  if (name == nullptr || file == nullptr || browse == nullptr || types == nullptr) return;
  auto rectOf = [this](HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const RECT nameAt = rectOf(name), fileAt = rectOf(file), browseAt = rectOf(browse), typesAt = rectOf(types);
  // right is the client width less the name field's left margin, so the fields end as far from the
  // right edge as they begin from the left. The browse button sits at that edge, and the file
  // field fills the space up to it, keeping the template's gap.
  const int right = client.right - nameAt.left;
  const int gap = browseAt.left - fileAt.right;
  const int browseWidth = browseAt.right - browseAt.left;
  if (right - browseWidth - gap <= nameAt.left) return;  // too narrow to change anything
  ::MoveWindow(name, nameAt.left, nameAt.top, right - nameAt.left, nameAt.bottom - nameAt.top, TRUE);
  ::MoveWindow(browse, right - browseWidth, browseAt.top, browseWidth, browseAt.bottom - browseAt.top, TRUE);
  ::MoveWindow(file, fileAt.left, fileAt.top, right - browseWidth - gap - fileAt.left, fileAt.bottom - fileAt.top, TRUE);
  ::MoveWindow(types, typesAt.left, typesAt.top, right - typesAt.left, typesAt.bottom - typesAt.top, TRUE);
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // Static labels carry the id -1 (read back as 0xFFFF) and are widened to the same right edge,
    // never narrowed.
    if (::GetDlgCtrlID(child) != -1 && ::GetDlgCtrlID(child) != 0xFFFF) continue;  // the labels
    const RECT labelAt = rectOf(child);
    ::MoveWindow(child, labelAt.left, labelAt.top, std::max<int>(labelAt.right - labelAt.left, right - labelAt.left),
                 labelAt.bottom - labelAt.top, TRUE);
  }
}

void CNewSourceDialog::OfferTypes(const OfferedCodeTypes& offered) {
  const HWND list = Item(IDC_CODE_TYPES);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (int type : offered.types) {
    // Each item keeps its type number as item data, so OnOK reads the type rather than the list
    // position.
    const int at = static_cast<int>(
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(LocalizeText(CodeTypeText(type))))));
    ::SendMessageW(list, CB_SETITEMDATA, at, type);
  }
  if (offered.selected >= 0) ::SendMessageW(list, CB_SETCURSEL, offered.selected, 0);
}

LRESULT CNewSourceDialog::OnCreateBar(UINT, WPARAM, LPARAM, BOOL&) {
  // Without its soft keys the dialog can't be left by Cancel: it closes at once and adds nothing.
  if (!CreateSoftKeyBar(m_hWnd, IDR_NEW_SOURCE_BAR)) ::PostMessageW(m_hWnd, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

void CNewSourceDialog::ReadFields() {
  WCHAR text[MAX_PATH + 1] = {};
  ::GetWindowTextW(Item(IDC_SOURCE_NAME), text, MAX_PATH + 1);
  m_name = text;
  ::GetWindowTextW(Item(IDC_SOURCE_FILE), text, MAX_PATH + 1);
  m_file = text;
}

void CNewSourceDialog::ShowFields() {
  ::SetWindowTextW(Item(IDC_SOURCE_NAME), m_name);
  ::SetWindowTextW(Item(IDC_SOURCE_FILE), m_file);
}

void CNewSourceDialog::Refuse(LPCWSTR text) {
  ::MessageBoxW(m_hWnd, LocalizeText(text), LocalizeText(kCaption), MB_ICONERROR | MB_OK);
}

LRESULT CNewSourceDialog::OnBrowse(WORD, WORD, HWND, BOOL&) {
  ReadFields();
  // "name#pattern#..." with every '#' a null: the list ends with the string's own null.
  std::u16string filter;
  for (const auto& [name, pattern] : {std::pair{u"Qor Weather Sources", u"*.dll"},
                                      std::pair{u"Qor Weather Templates", u"*.tpl"}, std::pair{u"All Files", u"*.*"}}) {
    filter += static_cast<LPCWSTR>(LocalizeText(name));
    filter += u'\0';
    filter += pattern;
    filter += u'\0';
  }
  CFileNameRequest request(true, u"dll", nullptr, 4, filter.c_str(), ::GetActiveWindow());
  if (request.DoModal(::GetActiveWindow()) != IDOK) return 0;
  m_file = request.File();
  // The source gets the new file at once and loses its name, so FillCodeTypes and GetName below
  // read the chosen provider.
  m_source->SetFile(m_file);
  m_source->SetName(u"");
  FillCodeTypes();
  // A name the user typed is kept. Only an empty or default name is replaced, by the provider's
  // declared name or else by the file's base name.
  if (m_name.IsEmpty() || m_name == LocalizeText(kDefaultName)) {
    LPCWSTR declared = m_source->GetName();
    m_name = declared != nullptr && declared[0] != 0 ? CString(declared) : FileBaseName(m_file);
  }
  ShowFields();
  return 0;
}

void CNewSourceDialog::FillCodeTypes() {
  m_source->LoadProviderInfo();
  OfferTypes(OfferCodeTypes(m_source->GetCodeType(), m_source->GetCodeTypeMask(), m_source->GetDefaultCodeType()));
}

LRESULT CNewSourceDialog::OnOK(WORD, WORD, HWND, BOOL&) {
  ReadFields();
  // An empty path counts as missing instead of being passed to GetFileAttributesW.
  const DWORD attributes = m_file.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(m_file);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Refuse(u"Invalid file name entered");
    return 0;
  }
  CString name = m_name;
  // Blanks around the name are trimmed, both for the checks and for the name that is saved.
  name.Trim(u" \t\r\n");
  if (name.IsEmpty() || IsDefaultName(name)) {
    Refuse(u"Invalid source name entered");
    return 0;
  }
  const HWND list = Item(IDC_CODE_TYPES);
  const int selected = static_cast<int>(::SendMessageW(list, CB_GETCURSEL, 0, 0));
  // -1 stands for no type when nothing is selected.
  const INT32 type = selected >= 0 ? static_cast<INT32>(::SendMessageW(list, CB_GETITEMDATA, selected, 0)) : -1;
  // When the manager can't be created, the checks are skipped and the source is accepted.
  if (auto* manager = m_component.CreateObjectAs<IWeatherSourceManager>(u"WeatherSourceManager")) {
    manager->AddRef();
    const INT32 check = manager->CheckNewSource(name, m_file, type);
    manager->Release();
    if (check == kNameUsed) {
      Refuse(u"The source with given name already exists");
      return 0;
    }
    if (check == kSameFileAndType) {
      Refuse(u"You cannot add the same weather source twice with the same city code type");
      return 0;
    }
  }
  // The final name, file and type are written only after every check has passed; each refusal
  // returns with the dialog still open.
  m_source->SetName(name);
  m_source->SetFile(m_file);
  m_source->SetDefaultCodeType(type);
  ::EndDialog(m_hWnd, IDOK);
  return 0;
}

LRESULT CNewSourceDialog::OnCancel(WORD, WORD, HWND, BOOL&) {
  ::EndDialog(m_hWnd, IDCANCEL);
  return 0;
}

LRESULT CNewSourceDialog::OnHelp(UINT, WPARAM, LPARAM, BOOL&) {
  // Returns TRUE to mark the help message as handled.
  ShowHelp(u"new_weather_source", kServiceHelpFile);
  return TRUE;
}
