// The host program: loads the core library and, until the application shell
// exists, runs a short tour of what works.
#include <cstdio>
#include <cstring>
#include <string>

int Vantic_DllMain();

int main(int argc, char** argv) {
  if (Vantic_DllMain() != 1) {
    std::fprintf(stderr, "tekuma: the core library did not answer\n");
    return 1;
  }
  std::printf("Tekuma core library loaded.\n");
  std::printf("The drafting window is not there yet.\n");
  (void)argc;
  (void)argv;
  return 0;
}
