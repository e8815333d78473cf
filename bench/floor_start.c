/* The floor of a start: a small C program that reads a small file and
   prints its size. `floor_start FILE`. */
#include <stdio.h>

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    FILE *f = fopen(argv[1], "rb");
    if (!f) return 1;
    char buffer[4096];
    size_t total = 0, got;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0) total += got;
    fclose(f);
    printf("%zu\n", total);
    return 0;
}
