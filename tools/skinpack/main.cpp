// skinpack <folder> <archive.dat> [--passphrase TEXT]
#include "skin_packer.h"

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
  std::string passphrase = "k4tr92wx";  // the engine's default archive passphrase
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    // The option may appear anywhere; whatever remains must be exactly the folder and the archive.
    if (std::strcmp(argv[i], "--passphrase") == 0 && i + 1 < argc) {
      passphrase = argv[++i];
    } else {
      paths.push_back(argv[i]);
    }
  }
  if (paths.size() != 2) {
    std::cerr << "usage: skinpack <folder> <archive> [--passphrase TEXT]\n"
                 "  *.png become RGB565 BMPs, *_m.png 8-bit mask BMPs; other files are stored as "
                 "they are.\n";
    return 2;
  }
  // Any std::exception from packing, such as CollectFolder's error naming a file, gives exit
  // status 1, while wrong usage gives 2.
  try {
    skinpack::PackFolder(paths[0], paths[1], passphrase);
  } catch (const std::exception& e) {
    std::cerr << "skinpack: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
