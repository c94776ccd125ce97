// PLACEHOLDER: replaced by the program's run.
#include "programs/run_program.h"
namespace kalmur {
int run_program(const Profile&) { return 0; }
}  // namespace kalmur
