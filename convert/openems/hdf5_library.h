// libhdf5, loaded when the converter first reads an HDF5 file. Linked in,
// it would load some thirty libraries (for remote files the converter
// never opens) at every start, longer than a whole conversion of a
// listing lasts; linked statically, it would add 3 MB to the converter.
// So a listing or a deck never maps it.
#pragma once

#include <hdf5.h>

namespace kalmur::convert {

// The functions the far-field reader calls, named as in HDF5 without the
// H5 prefix. None of HDF5's predefined types: they are variables, which a
// program that also links the library (the tests) holds copies of.
struct Hdf5Library {
  decltype(&H5Eset_auto2) Eset_auto2;
  decltype(&H5Ewalk2) Ewalk2;
  decltype(&H5Fopen) Fopen;
  decltype(&H5Fclose) Fclose;
  decltype(&H5Lexists) Lexists;
  decltype(&H5Literate) Literate;
  decltype(&H5Gopen2) Gopen2;
  decltype(&H5Gclose) Gclose;
  decltype(&H5Dopen2) Dopen2;
  decltype(&H5Dclose) Dclose;
  decltype(&H5Dget_space) Dget_space;
  decltype(&H5Dget_type) Dget_type;
  decltype(&H5Dread) Dread;
  decltype(&H5Aexists) Aexists;
  decltype(&H5Aopen) Aopen;
  decltype(&H5Aclose) Aclose;
  decltype(&H5Aget_space) Aget_space;
  decltype(&H5Aget_type) Aget_type;
  decltype(&H5Aread) Aread;
  decltype(&H5Sget_simple_extent_ndims) Sget_simple_extent_ndims;
  decltype(&H5Sget_simple_extent_dims) Sget_simple_extent_dims;
  decltype(&H5Sclose) Sclose;
  decltype(&H5Tget_class) Tget_class;
  decltype(&H5Tget_size) Tget_size;
  decltype(&H5Tget_native_type) Tget_native_type;
  decltype(&H5Tclose) Tclose;
};

// Loads the library the first time, with HDF5's own printing of errors
// turned off. Throws ConversionError when it is not installed or lacks a
// function.
const Hdf5Library& hdf5_library();

}  // namespace kalmur::convert
