// The executable module: a registration start runs nothing; any other start runs the program.
#include <window_library.h>

#include <gtest/gtest.h>

namespace {

// A switch counts with either slash or dash, in any case, after other words or before trailing
// blanks; a longer word or a quoted switch does not count, and a null command line is false.
TEST(ExeModule, RegistrationSwitchesAreRecognisedAsWholeWords) {
  struct Case {
    const char16_t* commandLine;
    bool registration;
  } cases[] = {
      {u"/RegServer", true},          {u"-regserver", true},   {u"x /UnregServer", true}, {u"-UNREGSERVER ", true},
      {u"", false},                   {u"1", false},           {u"/RegServerX", false},   {u"DozePanel", false},
      {u"\"/RegServer\"", false},
  };
  // The streamed index, &c - cases, names the failing case.
  for (const Case& c : cases) EXPECT_EQ(IsRegistrationCommandLine(c.commandLine), c.registration) << static_cast<int>(&c - cases);
  EXPECT_FALSE(IsRegistrationCommandLine(nullptr));
}

// A Run that returns nothing makes WinMain return 0.
struct QuietModule : CExeModuleT<QuietModule> {
  int runs = 0;
  void Run() { ++runs; }
};
struct ShowingModule : CExeModuleT<ShowingModule> {
  int shown = -1;
  // A Run taking the show flag gets WinMain's argument, and its result becomes WinMain's result (3
  // here).
  int Run(int show) {
    shown = show;
    return 3;
  }
};

TEST(ExeModule, WinMainRunsTheProgram) {
  QuietModule quiet;
  EXPECT_EQ(quiet.WinMain(SW_SHOW), 0);
  EXPECT_EQ(quiet.runs, 1);
  ShowingModule showing;
  EXPECT_EQ(showing.WinMain(SW_SHOWNORMAL), 3);
  EXPECT_EQ(showing.shown, SW_SHOWNORMAL);
}

TEST(LibraryModule, ResourcesComeFromTheModuleUnlessSetApart) {
  // No separate resource instance is set, so both calls name the same module.
  EXPECT_EQ(CLibraryModule::GetResourceInstance(), CLibraryModule::GetModuleInstance());
}

}  // namespace
