/*
 * The native program's entry: it hands control to ProcessEntry, which never returns.
 */
#include "frame/entry_sequence.h"

int main() {
    ProcessEntry();
}
