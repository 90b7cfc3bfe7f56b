// The yardstick of the project load's fresh processes: a program of the C
// library alone that reads a file's bytes into fresh memory and exits.
//
// bench_plainread FILE
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return 1;
  char* to = static_cast<char*>(malloc(size_t(st.st_size) + 1));
  if (!to) return 1;
  for (off_t done = 0; done < st.st_size;) {
    const ssize_t n = read(fd, to + done, size_t(st.st_size - done));
    if (n <= 0) return 1;
    done += n;
  }
  free(to);
  close(fd);
  return 0;
}
