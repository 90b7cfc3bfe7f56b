// A program with one fault of each kind the sanitized build is to stop at,
// chosen by its argument: the tests run it to show that the build's options
// (optimisation included) still catch them and end the run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Values the optimiser cannot see through.
volatile int g_index = 16;
volatile int g_big = 2147483647;
volatile double g_huge = 1e300;

int HeapOverflow() {
  std::unique_ptr<int[]> a(new int[16]());
  return a[g_index];  // one past the end
}

int UseAfterFree() {
  int* p = new int[4]();
  delete[] p;
  return p[g_index & 3];
}

int StackOverflow() {
  int a[16] = {};
  int* volatile p = a;  // through a pointer: past the array's bounds check
  return p[g_index];
}

int SignedOverflow() {
  int v = g_big;
  return v + 1;
}

int FloatCast() { return static_cast<int>(g_huge); }

}  // namespace

int main(int argc, char** argv) {
  const char* what = argc > 1 ? argv[1] : "";
  int v = 0;
  if (!std::strcmp(what, "heap")) v = HeapOverflow();
  else if (!std::strcmp(what, "freed")) v = UseAfterFree();
  else if (!std::strcmp(what, "stack")) v = StackOverflow();
  else if (!std::strcmp(what, "signed")) v = SignedOverflow();
  else if (!std::strcmp(what, "float")) v = FloatCast();
  else {
    std::fprintf(stderr, "usage: sancheck heap|freed|stack|signed|float\n");
    return 2;
  }
  // Reached only when the sanitizer let the fault pass.
  std::printf("not caught: %d\n", v);
  return 0;
}
