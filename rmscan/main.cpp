// rmscan: one RealMedia file's headers into its row of a media table (see scanner.h).
#include "rmscan/scanner.h"

int main(int argc, char** argv) {
    return rmscan::Main(argc, argv);
}
