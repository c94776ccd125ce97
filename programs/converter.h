// The one converter program. It answers to two names: kalmur-convert,
// which reads every input the library knows and writes every output, and
// nec2pat, its older name, which keeps the listing-only command line,
// help and messages that scripts and users have always relied on.
#pragma once

namespace kalmur::convert {

enum class ConverterName { KalmurConvert, Nec2pat };

// The whole program: the command line, the conversion, the exit status.
int converter_main(int argc, char** argv, ConverterName name);

}  // namespace kalmur::convert
