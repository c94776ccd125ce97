/*
 * Hands argc and argv unchanged to converter_main under the KalmurConvert name and exits with the
 * status it returns.
 */
#include "programs/converter.h"

int main(int argc, char** argv) {
  return kalmur::convert::converter_main(argc, argv, kalmur::convert::ConverterName::KalmurConvert);
}
