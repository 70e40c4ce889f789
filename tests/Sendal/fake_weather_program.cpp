// Stands in for the weather program in the panel tests: makes the program's main window and
// notes in "<device root>/nimbra.log" its command line, each WM_COPYDATA (dwData, cbData, text),
// the panel messages 6024-6027 and WM_CLOSE, after which it ends.
#include <windows.h>
#include <win/device_paths.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Opens, appends and closes the log on every call, so the test can read each line while this
// program still runs; without QOR_DEVICE_ROOT nothing is noted.
void Note(const std::string& line) {
  const char* root = std::getenv("QOR_DEVICE_ROOT");
  if (root == nullptr) return;
  if (FILE* out = std::fopen((std::filesystem::path(root) / "nimbra.log").c_str(), "a")) {
    std::fprintf(out, "%s\n", line.c_str());
    std::fclose(out);
  }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    std::u16string text;
    // cbData counts bytes including the terminating char16_t, so cbData / 2 - 1 characters are
    // kept; for example, 20 bytes give the 9 characters of "DozePanel".
    if (data->lpData != nullptr && data->cbData >= 2)
      text.assign(static_cast<const char16_t*>(data->lpData), data->cbData / 2 - 1);
    Note("copydata " + std::to_string(data->dwData) + " " + std::to_string(data->cbData) + " " +
         qor::device::ToUtf8(text));
    // Returning 1 tells the sender the data was taken.
    return 1;
  }
  if (message >= 6024 && message <= 6027) {
    Note("message " + std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
    return 0;
  }
  if (message == WM_CLOSE) {
    Note("close");
    // DestroyWindow brings WM_DESTROY, whose quit message ends the loop in main and so the
    // process.
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  std::string line = "start";
  // With no arguments the line is just "start"; run with the panel command it reads "start
  // DozePanel".
  for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.lpszClassName = u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}";
  RegisterClassW(&windowClass);
  if (CreateWindowExW(0, windowClass.lpszClassName, u"Weather", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                      nullptr) == nullptr)
    return 1;
  // Noted only after the window exists, so a first log line means the window can already be found
  // by its class.
  Note(line);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
