// Shared by the sources of brivet.result: the definition groups in load order
// and the few helpers their bodies use.
#pragma once

#include "brivet/runtime.hpp"

namespace brivet::result {

namespace py = pybind11;
namespace rt = brivet::rt;
using namespace brivet::rt::literals;

// The definitions, in the order the module load makes them.
void define_button_result(rt::Module& m);   // _ButtonResult, SetParamsResult    set_params.cpp
void define_download_result(rt::Module& m); // DownloadResult                     download.cpp
void define_optimization(rt::Module& m);    // OptimizationResultElement,         optimization.cpp
                                            // OptimizationResult
void define_combined_result(rt::Module& m); // BrivetResult                       combined.cpp
void define_safe_file_name(rt::Module& m);  // _create_safe_file_name             download.cpp

// The parameters of every button result's static `_deserialize`: `data`
// (exactly a dict or None) and the keyword-only `api` and `workspace_id`.
rt::Params deserialize_params(rt::Module& m);
BRIVET_SLOTS(Deserialize, data, api, workspace_id);
// The `_deserialize` of a payload that is its own read-back form: `data` itself.
py::object data_unchanged(rt::Slots<Deserialize> a);

// {self._type: payload}, the serialised form of every button result.
py::object typed_payload(py::handle self, py::handle payload);

using rt::put;

}  // namespace brivet::result
