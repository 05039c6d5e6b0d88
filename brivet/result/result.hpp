// Shared by the sources of brivet.result: the definition groups in load order
// and the few helpers their bodies use.
#pragma once

#include "brivet/runtime.hpp"

namespace brivet::result {

namespace py = pybind11;
namespace rt = brivet::rt;

// The definitions, in the order the module load makes them.
void define_button_result(rt::Module& m);   // _ButtonResult, SetParamsResult    set_params.cpp
void define_download_result(rt::Module& m); // DownloadResult                     download.cpp
void define_optimization(rt::Module& m);    // OptimizationResultElement, ...     optimization.cpp
void define_combined_result(rt::Module& m); // BrivetResult                       combined.cpp
void define_safe_file_name(rt::Module& m);  // _create_safe_file_name             download.cpp

// The parameters of every button result's static `_deserialize`: `data`
// (exactly a dict or None) and the keyword-only `api` and `workspace_id`.
rt::Params deserialize_params(rt::Module& m);

// {self._type: payload}, the serialised form of every button result.
py::object typed_payload(py::handle self, py::handle payload);

// dict[key] = value with an interned key.
void put(py::handle dict, const char* key, py::handle value);

}  // namespace brivet::result
