// The other process of the concurrent source-list test: edits its share of the list, says
// "done", and on a line from the test rereads the list and prints it, ending with "end".
#include "source_editing.h"
#include "weathersources/WeatherSourceManager.h"

#include <sys/prctl.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc < 3) return 2;
  auto* manager = new CWeatherSourceManager();
  manager->AddRef();
  const bool edited = qor::test::EditSources(*manager, argv[1], std::atoi(argv[2]));
  std::printf("%s\n", edited ? "done" : "failed");
  std::fflush(stdout);
  char line[16];
  if (!std::fgets(line, sizeof line, stdin)) return 3;
  manager->Reload();
  std::printf("%send\n", qor::test::ListText(*manager).c_str());
  std::fflush(stdout);
  manager->Release();
  return edited ? 0 : 1;
}
