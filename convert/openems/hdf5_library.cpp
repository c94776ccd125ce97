/*
 * Loads the HDF5 shared library at run time and fills an Hdf5Library with pointers to the
 * functions the reader calls, looked up by name. Loader opens the library in its constructor and
 * binds one symbol at a time, throwing ConversionError with the library's soname when either step
 * fails. load binds and calls H5open before binding the rest, then turns HDF5's error printing
 * off. hdf5_library runs load once behind a function-local static and hands every caller the same
 * table.
 */
#include "convert/openems/hdf5_library.h"

#include <dlfcn.h>

#include <string>

#include "convert/conversion_error.h"

#ifndef KALMUR_HDF5_LIBRARY
#error "KALMUR_HDF5_LIBRARY names the shared HDF5 library to load (its soname)"
#endif

namespace kalmur::convert {

namespace {

// HDF5 1.12 renamed the link iteration; the header maps the old name.
#if H5_VERSION_GE(1, 12, 0)
constexpr const char* link_iterate_name = "H5Literate2";
#else
// The name is fixed by the headers compiled against, so the library loaded at run time must export
// it or bind throws.
constexpr const char* link_iterate_name = "H5Literate";
#endif

class Loader {
 public:
  // RTLD_NOW resolves every symbol at load, so a broken library fails here rather than partway
  // through a read; RTLD_LOCAL keeps its symbols out of global lookup.
  Loader() : library_(dlopen(KALMUR_HDF5_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {
    if (!library_) {
      const char* reason = dlerror();
      throw ConversionError(std::string("reading HDF5 needs the HDF5 library (") + KALMUR_HDF5_LIBRARY +
                            "): " + (reason ? reason : "it cannot be loaded"));
    }
  }

  // Pointer is deduced from the field passed in, so each symbol is cast to exactly that function's
  // HDF5 prototype.
  template <typename Pointer>
  void bind(Pointer& pointer, const char* name) {
    void* symbol = dlsym(library_, name);
    if (!symbol) throw ConversionError(std::string("the HDF5 library ") + KALMUR_HDF5_LIBRARY + " lacks " + name);
    pointer = reinterpret_cast<Pointer>(symbol);
  }

 private:
  void* library_;
};

Hdf5Library load() {
  Loader loader;
  Hdf5Library h5;
  decltype(&H5open) open = nullptr;
  loader.bind(open, "H5open");
  // HDF5 gives a negative value on failure, so the library is started before any other function is
  // bound.
  if (open() < 0) throw ConversionError("the HDF5 library cannot start");
  loader.bind(h5.Eset_auto2, "H5Eset_auto2");
  loader.bind(h5.Ewalk2, "H5Ewalk2");
  loader.bind(h5.Fopen, "H5Fopen");
  loader.bind(h5.Fclose, "H5Fclose");
  loader.bind(h5.Lexists, "H5Lexists");
  loader.bind(h5.Literate, link_iterate_name);
  loader.bind(h5.Gopen2, "H5Gopen2");
  loader.bind(h5.Gclose, "H5Gclose");
  loader.bind(h5.Dopen2, "H5Dopen2");
  loader.bind(h5.Dclose, "H5Dclose");
  loader.bind(h5.Dget_space, "H5Dget_space");
  loader.bind(h5.Dget_type, "H5Dget_type");
  loader.bind(h5.Dread, "H5Dread");
  loader.bind(h5.Aexists, "H5Aexists");
  loader.bind(h5.Aopen, "H5Aopen");
  loader.bind(h5.Aclose, "H5Aclose");
  loader.bind(h5.Aget_space, "H5Aget_space");
  loader.bind(h5.Aget_type, "H5Aget_type");
  loader.bind(h5.Aread, "H5Aread");
  loader.bind(h5.Sget_simple_extent_ndims, "H5Sget_simple_extent_ndims");
  loader.bind(h5.Sget_simple_extent_dims, "H5Sget_simple_extent_dims");
  loader.bind(h5.Sclose, "H5Sclose");
  loader.bind(h5.Tget_class, "H5Tget_class");
  loader.bind(h5.Tget_size, "H5Tget_size");
  loader.bind(h5.Tget_native_type, "H5Tget_native_type");
  loader.bind(h5.Tclose, "H5Tclose");
  // HDF5 would print its own stack of errors on standard error; the
  // reader tells the innermost reason itself.
  h5.Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  return h5;
}

}  // namespace

const Hdf5Library& hdf5_library() {
  // A failed load throws and is tried again by the next call.
  static const Hdf5Library library = load();
  return library;
}

}  // namespace kalmur::convert
