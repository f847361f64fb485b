// What the tests of the programs read of an installation, and how its
// boxes lay a message out, from a script:
//   config_probe box COLUMNS          the message on standard input as a box
//                                     on a terminal COLUMNS wide lays it out:
//                                     "N\t" and the width of its lines, "L\t"
//                                     and each line, "W\t" and each line it
//                                     prints whole elsewhere
//   config_probe text STORE           the connection text the store holds
//   config_probe prepared STORE       "yes" when its database is prepared
//   config_probe value STORE NAME [V] the store's value NAME, or V written
#include <clocale>
#include <iostream>
#include <iterator>
#include <string>

#include "config/quellin.h"
#include "config/store_mark.h"
#include "config/terminal_text.h"
#include "platform/sys/registry.h"

int main(int argc, char** argv) {
  using namespace lumora;
  std::setlocale(LC_ALL, "C.UTF-8");
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "box" && argc == 3) {
      const std::string message{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
      const int width = config::term::boxLineWidth(std::stoi(argv[2]));
      const auto laid = config::term::messageLines(message, width, config::term::kShownAfterWindow);
      std::cout << "N\t" << width << "\n";
      for (const std::wstring& l : laid.lines) std::cout << "L\t" << config::term::narrow(l) << "\n";
      for (const std::string& l : laid.whole) std::cout << "W\t" << l << "\n";
      return 0;
    }
    if (mode == "text" && argc == 3) {
      std::cout << config::quellin(argv[2]).ConnectString() << "\n";
      return 0;
    }
    if (mode == "prepared" && argc == 3) {
      std::cout << (config::databasePrepared(config::quellin(argv[2]).ConnectString()) ? "yes" : "no") << "\n";
      return 0;
    }
    if (mode == "value" && (argc == 4 || argc == 5)) {
      sys::RegistryStore store(argv[2]);
      const std::string name = std::string(config::kQuellinKey) + argv[3];
      if (argc == 5) {
        store.write(name, argv[4]);
      } else {
        std::cout << store.read(name).value_or("") << "\n";
      }
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "config_probe: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "usage: config_probe box COLUMNS | text STORE | prepared STORE | value STORE NAME [VALUE]\n";
  return 2;
}
