// brivet.result: what a controller method returns for a set-params, download
// or optimisation button, and the combined result of several of them; the
// platform's app runner serialises them for the editor.
#include "result.hpp"

namespace brivet::result {

namespace {

void load(rt::Module& m) {
    m.import("re");
    m.import("warnings");
    m.from_import("abc", {"abstractmethod"});
    m.from_import("io", {"BytesIO"});
    m.from_import("typing", {"Dict", "Any", "List", "Optional", "Union"});
    m.import("zipfile");
    m.from_relative("tollan", {"API", "_API"});
    m.from_relative("core", {"_SerializableObject", "File"});
    m.from_relative("parametrization", {"_serialize_params"});
    m.from_relative("views", {"ImageResult", "_Result"});
    rt::with_warnings_ignored([&] { m.from_import("munch", {"Munch"}); });

    m.all({"DownloadResult", "OptimizationResult", "OptimizationResultElement", "SetParamsResult"});

    define_button_result(m);
    define_download_result(m);
    define_optimization(m);
    define_combined_result(m);
    define_safe_file_name(m);
}

}  // namespace

}  // namespace brivet::result

BRIVET_MODULE(result, "brivet.result", brivet::result::load)
