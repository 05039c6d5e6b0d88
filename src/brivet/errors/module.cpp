// brivet.errors: every exception class of the kit, and the user-facing
// UserError with its InputViolation markings.
#include "brivet/runtime.hpp"

namespace rt = brivet::rt;
namespace py = pybind11;

namespace {

// warnings.warn(...) through the module's `warnings` as it is bound now.
void warn_field(py::handle module_globals, py::handle path, const char* ending) {
    py::object text = rt::format_text("InputViolation field '%S%s", path.ptr(), ending);
    rt::call_method(rt::global(module_globals, "warnings"), "warn", {text});
}

// Resolves every path of a violation against a form step and warns about the
// ones the editor cannot mark; raises nothing for a bad path.
py::object validate_fields(py::handle self, py::handle step, py::handle module_globals) {
    // Relative import (level 1) of the sibling parametrization module, done on each call; the name
    // order must match kUnsupported entry by entry.
    std::vector<py::object> form =
        rt::import_from(module_globals, "parametrization", {"Tab", "Section", "HiddenField", "OutputField"}, 1);
    // kUnsupported[i] is the message for form[i], so adding a form type means adding its message
    // at the same position.
    static const char* const kUnsupported[] = {
        "' is of type 'Tab' which is not supported.",
        "' is of type 'Section' which is not supported.",
        "' is of type 'HiddenField' which is not supported.",
        "' is of type 'OutputField' which is not supported.",
    };

    py::list seen;
    // A repeated path is warned about on every later occurrence and resolved only the first time.
    for (py::handle path : rt::getattr(self, "fields")) {
        if (seen.contains(path)) {
            warn_field(module_globals, path, "' is a duplicate entry.");
            continue;
        }
        seen.append(path);
        // The first component names the step itself and is dropped.
        py::list parts = rt::call_method(path, "split", {py::str("."), py::int_(1)});
        py::object rest = parts.size() == 2 ? parts[1] : parts[0];

        // Walks from the step through each dotted name by attribute access; only AttributeError
        // counts as missing, and other errors propagate.
        py::object target = py::reinterpret_borrow<py::object>(step);
        bool missing = false;
        for (py::handle name : rt::call_method(rest, "split", {py::str(".")})) {
            // suppress returns false when it swallowed the error, which marks the path missing and
            // ends the walk.
            missing = !rt::suppress({PyExc_AttributeError}, [&] { target = rt::getattr(target, name); });
            if (missing) break;
        }
        if (missing) {
            warn_field(module_globals, path, "' does not exist in current step.");
            continue;
        }
        // The first matching form type decides the message; a target of none of these types passes
        // silently.
        for (std::size_t i = 0; i < form.size(); ++i) {
            if (rt::is_instance(target, form[i])) {
                warn_field(module_globals, path, kUnsupported[i]);
                break;
            }
        }
    }
    // Always None: a bad path only produces a warning.
    return py::none();
}

// Maps each field path to the messages of the violations marking it, in violation order; a set
// removes duplicate paths within one violation. Violations A("w", ["s.a", "s.a"]) and B("x",
// ["s.a"]) give {"s.a": ["w", "x"]}; None or empty violations give {}.
py::object serialize_user_error(py::handle self) {
    py::dict result;
    py::object violations = rt::getattr(self, "input_violations");
    if (!rt::truthy(violations)) return result;
    for (py::handle violation : violations) {
        py::object paths = py::reinterpret_steal<py::object>(PySet_New(rt::getattr(violation, "fields").ptr()));
        if (!paths) rt::throw_current();
        for (py::handle path : paths) {
            py::list messages;
            // An existing entry is copied into a new list, extended and stored back under the same
            // path.
            if (result.contains(path)) messages = rt::steal(PySequence_List(result[path].ptr()));
            messages.append(rt::getattr(violation, "message"));
            result[path] = messages;
        }
    }
    return result;
}

// One table row: class name, the name of its base looked up through base_of, and docstring.
struct ErrorClass {
    const char* name;
    const char* base;  // a class made earlier in this module, or a builtin
    const char* doc;
};

// Classes are made in order because base_of resolves a base by name at definition time, so a base
// must be defined before any class naming it.
void load(rt::Module& m) {
    // Binds warnings as a module global, which warn_field looks up when it runs.
    m.import("warnings");
    // These typing names become module globals; Sequence, Any, Dict and List build the annotations
    // below.
    m.from_import("typing", {"Sequence", "List", "TYPE_CHECKING", "Dict", "Any"});
    m.all({"ComputeError", "EntityCreateError", "EntityDeleteError", "EntityError", "EntityNotFoundError",
           "EntityReviseError", "Error", "ExecutionError", "GEFClassificationError", "GEFParsingError",
           "InputViolation", "InternalError", "LicenseError", "ModelError", "ParsingError", "PermissionDeniedError",
           "ResourceNotFoundError", "SciaParsingError", "SpreadsheetError", "SummaryError", "UserError",
           "ViewError", "WordFileError"});

    // A class of this module made earlier, else the builtin.
    auto base_of = [&](const char* name) { return rt::global(m.ns(), name); };
    // A class whose body is empty, given only its base and docstring.
    auto plain = [&](const ErrorClass& c) { rt::def_class(m, c.name, {base_of(c.base)}, c.doc, [](rt::ClassBody&) {}); };

    plain({"_OldExcelWorkerError", "Exception",
           "Raised so that post-processing can be left out when old Excel workers are used."});

    rt::def_class(m, "_ParamNotFoundError", {base_of("ValueError")},
                  "Raised when a parameter cannot be found in the parametrization; `_key` holds the missing key.",
                  [](rt::ClassBody& c) {
                      c.method("__init__", {rt::arg("key").annot(rt::builtins().str).as_str()},
                               [](const rt::Args& a) {
                                   rt::call_method(PyExc_ValueError, "__init__", {a[0]});
                                   rt::setattr(a[0], "_key", a[1]);
                                   return py::none();
                               })
                          .returns(py::none());
                  });

    // Error precedes every class that names it, and EntityError precedes its four subclasses.
    const ErrorClass errors[] = {
        {"Error", "Exception", nullptr},
        {"ResourceNotFoundError", "Error", "Raised when a resource requested from the platform does not exist."},
        {"PermissionDeniedError", "Error",
         "Raised when a resource requested from the platform exists, but access to it is not permitted."},
        {"EntityError", "Error", "Base class of all entity errors of the platform client."},
        {"EntityCreateError", "EntityError", "Raised when creating an entity failed."},
        {"EntityDeleteError", "EntityError", "Raised when deleting an entity failed."},
        {"EntityNotFoundError", "EntityError", "Raised when a requested entity does not exist."},
        {"EntityReviseError", "EntityError",
         "Raised when creating a revision of an entity (setting its parameters, renaming it) failed."},
        {"ExecutionError", "Error", "Raised when an error occurred while an outside analysis was executed."},
        {"GEFClassificationError", "Exception", "Raised when classifying GEF (cone penetration test) data failed."},
        {"GEFParsingError", "Exception", "Raised when parsing a GEF file failed."},
        {"InternalError", "Error",
         "Raised on incorrect internal logic of the kit. Please contact the maker of the kit if you run into it."},
        {"ComputeError", "Error", "Raised when a computation job did not finish successfully."},
    };
    for (const ErrorClass& c : errors) plain(c);

    // Subscripted with str below to form the annotation Sequence[str].
    py::object typing_sequence = m.get("Sequence");
    const py::object& str_type = rt::builtins().str;

    // Kept because UserError's annotation needs it, so InputViolation must be defined before
    // UserError.
    py::object input_violation = rt::def_class(
        m, "InputViolation", {},
        "::version(v13.7.0)\n\n"
        "A message together with the fields of the input form that it marks invalid.\n\n"
        "Each field is given by its path: the attribute names of the step, tab, section and field in the\n"
        "parametrization, joined by dots.\n\n"
        "    InputViolation(\"Width must be smaller than length\", ['step_1.geometry.width'])",
        [&](rt::ClassBody& c) {
            // Stores message and fields as given; the paths are checked only by _validate_fields.
            c.method("__init__",
                     {rt::arg("message").annot(str_type).as_str(),
                      rt::arg("fields").annot(rt::subscript(typing_sequence, {str_type}))},
                     [](const rt::Args& a) {
                         rt::setattr(a[0], "message", a[1]);
                         rt::setattr(a[0], "fields", a[2]);
                         return py::none();
                     })
                .doc(":param message: message shown to the user.\n"
                     ":param fields: paths of the fields that are marked invalid.")
                .returns(py::none());
            c.method("_validate_fields", {rt::arg("step").annot("Step")}, [](const rt::Args& a) {
                  // Passes the globals of the function being called, so validate_fields finds
                  // warnings and resolves the relative import against this module.
                  return validate_fields(a[0], a[1], rt::getattr(a.function(), "__globals__"));
              }).returns(py::none());
        });

    const ErrorClass analysis_errors[] = {
        {"LicenseError", "Error",
         "Raised when an outside analysis cannot be executed because of licence problems of the outside program."},
        {"ModelError", "Error", "Raised on an error within the model of an outside-program binding."},
        {"ParsingError", "Error", "Raised on an error while parsing an outside program's output."},
        {"SciaParsingError", "Exception", "Raised when parsing SCIA output results failed."},
        {"SpreadsheetError", "Exception", "Raised on an error in the Excel or spreadsheet service."},
        {"SummaryError", "Exception", "Raised when generating a summary failed."},
    };
    for (const ErrorClass& c : analysis_errors) plain(c);

    rt::def_class(
        m, "UserError", {base_of("Exception")},
        "::version(v13.7.0)\n\n"
        "Error that is shown to the user of the app in the web interface.\n\n"
        "Input violations mark fields of the input form as invalid, each with a message:\n\n"
        "    raise UserError(\"Invalid geometry\", input_violations=[\n"
        "        InputViolation(\"Width must be positive\", ['step_1.geometry.width']),\n"
        "    ])",
        [&](rt::ClassBody& c) {
            c.method("__init__",
                     {rt::varargs("messages").annot(m.get("Any")),
                      rt::kwonly("input_violations", py::none())
                          .annot(rt::subscript(typing_sequence, {input_violation}))},
                     [](const rt::Args& a) {
                         // Exception.__init__(self, *messages)
                         py::object init = rt::getattr(PyExc_Exception, "__init__");
                         // Prepends self to the varargs tuple: UserError("a", "b") calls
                         // Exception.__init__(self, "a", "b"), so args is ("a", "b").
                         py::object args = rt::steal(PySequence_Concat(py::make_tuple(a[0]).ptr(), a[1].ptr()));
                         rt::steal(PyObject_Call(init.ptr(), args.ptr(), nullptr));
                         // Stored unchanged, None by default, which _validate and _serialize treat
                         // as no violations.
                         rt::setattr(a[0], "input_violations", a[2]);
                         return py::none();
                     })
                .doc(":param messages: messages shown to the user.\n"
                     ":param input_violations: fields of the input form that are marked invalid.")
                .returns(py::none());
            // Hands the step to each violation's _validate_fields; None or an empty sequence does
            // nothing.
            c.method("_validate", {rt::arg("step").annot("Step")}, [](const rt::Args& a) {
                 py::object violations = rt::getattr(a[0], "input_violations");
                 if (!rt::truthy(violations)) return py::none();
                 for (py::handle violation : violations) rt::call_method(violation, "_validate_fields", {a[1]});
                 return py::none();
             }).returns(py::none());
            // Annotated Dict[str, List[str]], the shape serialize_user_error builds.
            c.method("_serialize", {}, [](const rt::Args& a) { return serialize_user_error(a[0]); })
                .returns(rt::subscript(m.get("Dict"), {str_type, rt::subscript(m.get("List"), {str_type})}));
        });

    plain({"ViewError", "Exception", "Raised when generating a view failed."});
    plain({"WordFileError", "Exception", "Raised when rendering a Word file failed."});
}

}  // namespace

BRIVET_MODULE(errors, "brivet.errors", load)
