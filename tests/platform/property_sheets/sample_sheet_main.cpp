// Shows the sample sheet on the device's screen, for looking at it by hand: start the screen
// program, then this; the sheet's Done or close ends it.
#include "sample_sheet.h"

#include <cstdio>

int main() {
  sample_sheet::Heard heard;
  const INT_PTR ended = sample_sheet::Run(nullptr, 0, &heard);
  for (const std::string& line : heard.Lines()) std::printf("%s\n", line.c_str());
  std::printf("sheet ended with %ld\n", static_cast<long>(ended));
  return ended == 1 ? 0 : 2;
}
