// The bases of every view result (_ViewResult) and sub-result (_SubResult).
#include "definitions.hpp"

namespace brivet::views {

namespace {

// Declares the argument slots self, summary and method_name for view_result_validate.
BRIVET_SLOTS(ViewResultValidate, self, summary, method_name);
py::object view_result_validate(rt::Slots<ViewResultValidate> a) {
    // Calls each sub-result's _validate with the same summary and method name, in the order
    // _sub_results gives. The first one that raises stops the rest. Containers build new
    // sub-results on each read of _sub_results, so this validates fresh objects.
    for (py::handle sub_result : rt::getattr(a[ViewResultValidate::self], "_sub_results"_n))
        rt::call_method(sub_result, "_validate"_n,
                        {a[ViewResultValidate::summary], a[ViewResultValidate::method_name]});
    return py::none();
}

// Builds a dict that maps each sub-result's _type to its _serialize output, in sub-result order.
py::object view_result_serialize(rt::Self a) {
    py::dict out = new_dict();
    for (py::handle sub_result : rt::getattr(a.self(), "_sub_results"_n)) {
        py::object type = rt::getattr(sub_result, "_type"_n);
        py::object payload = rt::call_method(sub_result, "_serialize");
        rt::put(out, type, payload);
    }
    return out;
}

}  // namespace

void define_bases(rt::Module& m) {
    py::object str = rt::builtins().str;
    rt::def_class(
        m, "_SubResult", {m.get("_Result"), m.get("ABC")},
        "Base class of a sub-result. Each view result consists of a combination of sub-results, so that kinds\n"
        "of views can be combined freely.",
        [&](rt::ClassBody& c) {
            // The base hook accepts both arguments and does nothing. Sub-results that need checks
            // override it.
            c.method("_validate", {rt::arg("summary").annot("Summary"), rt::arg("method_name").annot(str).as_str()},
                     [](const rt::Args&) { return py::none(); })
                .doc("Hook for validating a sub-result.")
                .returns(py::none());
        });

    // List[_SubResult], the declared return type of _sub_results.
    py::object sub_result_list = rt::subscript(m.get("List"), {m.get("_SubResult")});
    rt::def_class(m, "_ViewResult", {m.get("ABC")},
                  "Base class of a view result; a subclass consists of the visualisation results.",
                  [&](rt::ClassBody& c) {
                      // Stores the given version as _version. The containers in containers.cpp
                      // call this through init_view_result.
                      c.method("__init__", {rt::arg("version").annot(rt::builtins().int_)}, [](const rt::Args& a) {
                          rt::setattr(a[0], "_version"_n, a[1]);
                          return py::none();
                      });
                      // Both properties are abstract, so every concrete result must define
                      // _view_type_name and _sub_results.
                      c.property("_view_type_name", rt::not_implemented).returns(str).abstract();
                      c.property("_sub_results", rt::not_implemented).returns(sub_result_list).abstract();
                      c.method("_validate",
                               {rt::arg("summary").annot("Summary"), rt::arg("method_name").annot(str).as_str()},
                               view_result_validate)
                          .doc("Calls the validation methods of the sub-results.")
                          .returns(py::none());
                      // Gives the serialized form of the whole result, one entry per sub-result
                      // type.
                      c.method("_serialize", {}, view_result_serialize)
                          .returns(rt::builtins().dict);
                  });
}

}  // namespace brivet::views
