// Shared by the sources of brivet.parametrization: the objects the load made
// (classes, imported names, annotation objects) and the declaration helpers of
// the class statements.
#pragma once

#include <initializer_list>

#include "brivet/runtime.hpp"

namespace brivet::parametrization {

namespace py = pybind11;
namespace rt = brivet::rt;
using namespace brivet::rt::literals;

// ------------------------------------------------------------ load state

// Objects made or imported by the load, filled in load order. The module loads
// once per process, so they live as long as the process.
struct State {
    // Imported names the module's bodies test values against or call; names
    // that a Python body would look up at call time go through rt::global().
    py::object Color, np, date, isclose, GeoPoint, GeoPolyline, GeoPolygon, Entity, FileResource, ndarray, floating,
        integer, isnan, Number;

    // Constants of the bodies, made here so that no call builds them while
    // another thread may wait for it.
    py::object one, entity, empty_tuple, zero, summary_names;
    // The parts of dotted keys already split (key -> tuple of parts).
    py::object split_keys;

    // The module's classes, bound as each is created.
    py::object AttrGroup, Interaction, ActionButtonBase, Lookup, FunctionLookup, RowLookup, BoolOperator, And, Or,
        Not, IsEqual, IsNotEqual, IsTrue, IsFalse, IsNotNone, DynamicArrayConstraint, DynamicArray, Field, NumberField, OutputField, LineBreak,
        SelectField, OptionField, ChildEntityManager, Table, TextAreaField, Text, Image, HiddenField,
        OptionListElement, Group, Page, Step, Tab, Section;
};
State& state();

// The annotation objects of the class statements that are not built-in types
// (those come from rt::builtins()), made once while the module loads.
struct Types {
    // Imported names.
    py::object any, callable, munch, api, Union, Optional, List, Dict, Tuple, Sequence;
    // The module's own annotations.
    py::object params,             // Union[dict, Munch]
        visible,                   // VisibleType
        min_max,                   // MinMaxType
        optional_str, optional_int, optional_dict, optional_float,
        bound_pair,                // Tuple[Union[float, list, None], Optional[dict]]
        generated,                 // Dict[str, Any]
        generated_content;         // Dict[str, Union[dict, list]]
};
const Types& types();
void prepare_types(rt::Module& m);

// ------------------------------------------------------------ declarations

// The slot lists of the members that many classes share: the element protocol
// (_generate_entity_type, _specific_validation, _validate, _generate), the
// value codecs, the constraint handlers of fields and the evaluations of an
// operand. Lists of one class stand in that class's file.
BRIVET_SLOTS(SelfName, self, name);
BRIVET_SLOTS(SelfParams, self, params);
BRIVET_SLOTS(ValueCheck, self, value, params);
BRIVET_SLOTS(Validate, self, name, params, valid_params);
BRIVET_SLOTS(Encode, value);
BRIVET_SLOTS(Decode, value, workspace_id, api);
// _generate of an element that may stand in a dynamic array, and of one that may not.
BRIVET_SLOTS(Generate, self, name, params, entity_id, entity_name, workspace_id, dynamic_array_name);
BRIVET_SLOTS(GenerateOuter, self, name, params, entity_id, entity_name, workspace_id);
BRIVET_SLOTS(FieldHandler, self, params, dynamic_array_name, entity_id, entity_name, workspace_id);
BRIVET_SLOTS(OperandEvaluation, operand, params, entity_id, entity_name, workspace_id);

namespace decl {

// A parameter annotated plainly `str`: exactly str or None, else the kit's
// "incorrect type" TypeError before the body runs.
rt::Param str(const char* name);
rt::Param str(const char* name, py::handle default_value);
rt::Param str_kw(const char* name);
rt::Param str_kw(const char* name, py::handle default_value);
// Annotated parameters without a run-time test.
rt::Param arg(const char* name, py::handle annotation);
rt::Param arg(const char* name, py::handle annotation, py::handle default_value);
rt::Param kw(const char* name, py::handle annotation);
rt::Param kw(const char* name, py::handle annotation, py::handle default_value);

// `a` followed by `b`.
rt::Params join(rt::Params a, rt::Params b);
// The keyword-only identity of the entity whose form is evaluated:
// entity_id: int, entity_name: str, workspace_id: int.
rt::Params entity_context();
// The generation protocol: name: str, params: Munch, *, entity_id, entity_name,
// workspace_id[, dynamic_array_name: str = None].
rt::Params generation(bool with_dynamic_array);
// The value-check protocol: value: Any, params[ = None].
rt::Params validation(bool params_default);
// The decoding half of a value codec: value, workspace_id: int = None, api: _API = None.
rt::Params decoding();
// The constructor of the geographic fields: ui_name: str, *, name: str = None,
// default: <annotation> = None, visible: VisibleType = True, description: str = None.
rt::Params geo_init(py::handle default_annotation);

// Shared docstrings.
extern const char* const select_type_doc;     // of the abstract `_type` of the selection fields
extern const char* const handle_min_max_doc;  // of `_handle_min_max_constraint`

}  // namespace decl

// Body that returns None (of members that read no argument).
py::object returns_none(const rt::Args& a);

// ------------------------------------------------------------ load steps

// The definitions, in the order the load runs them (module.cpp); each class
// stands in the file named beside it, with its slot lists and bodies.
void define_attr_group(rt::Module& m);             // _AttrGroup                              attr_group.cpp
void define_buttons(rt::Module& m);                // Interaction, MapSelectInteraction,      buttons.cpp
                                                   // _ActionButton, DownloadButton, ActionButton,
                                                   // OptimizationButton, SetParamsButton
void define_constraints(rt::Module& m);            // Lookup, FunctionLookup, RowLookup,      constraints.cpp
                                                   // BoolOperator, And, Or, Not, IsEqual,
                                                   // _check_string_in_params, IsNotEqual, IsTrue,
                                                   // IsFalse, IsNotNone, DynamicArrayConstraint
void define_dynamic_array(rt::Module& m);          // DynamicArray                            dynamic_array.cpp
void define_field(rt::Module& m);                  // Field                                   field.cpp
void define_color_and_date_fields(rt::Module& m);  // ColorField, DateField                   fields_simple.cpp
void define_number_fields(rt::Module& m);          // NumberField, IntegerField               fields_number.cpp
void define_text_field(rt::Module& m);             // TextField                               fields_text.cpp
void define_output_field(rt::Module& m);           // OutputField                             output_field.cpp
void define_line_break(rt::Module& m);             // LineBreak                               static_elements.cpp
void define_boolean_field(rt::Module& m);          // BooleanField                            fields_simple.cpp
void define_select_fields(rt::Module& m);          // _SelectField, OptionField,              fields_select.cpp
                                                   // MultiSelectField, AutocompleteField
void define_entity_fields(rt::Module& m);          // _EntityField, _EntitySelectField,       fields_entity.cpp
                                                   // EntityOptionField, _EntityOptionField,
                                                   // ChildEntityOptionField, SiblingEntityOptionField,
                                                   // _EntityMultiField, _EntityMultiSelectField,
                                                   // EntityMultiSelectField, ChildEntityMultiSelectField,
                                                   // ChildEntityManager, SiblingEntityMultiSelectField
void define_file_fields(rt::Module& m);            // _FileField, FileField, MultiFileField   fields_file.cpp
void define_geometry_fields(rt::Module& m);        // _GeometryField, GeometrySelectField,    fields_geometry.cpp
                                                   // GeometryMultiSelectField
void define_table(rt::Module& m);                  // Table                                   table.cpp
void define_geo_fields(rt::Module& m);             // _GeoField, GeoPointField,               fields_geo.cpp
                                                   // GeoPolylineField, GeoPolygonField
void define_geo_multi_fields(rt::Module& m);       // _GeoMultiField, _GeoMultiPointField,    fields_geo.cpp
                                                   // _GeoMultiPolylineField, _GeoMultiPolygonField
void define_text_area_field(rt::Module& m);        // TextAreaField                           fields_text.cpp
void define_static_elements(rt::Module& m);        // Text, Image, HiddenField                static_elements.cpp
void define_option_list_element(rt::Module& m);    // OptionListElement                       option_list.cpp
void define_layout(rt::Module& m);                 // Parametrization, _Group, Page, Step,    layout.cpp
                                                   // Tab, Section
void define_key_functions(rt::Module& m);          // _get_key_recursive, _set_key_recursive, keys.cpp
                                                   // _add_key_recursive
void define_field_type_mapping(rt::Module& m);     // _FIELD_TYPE_MAPPING                     codecs.cpp
void define_codec_functions(rt::Module& m);        // _serialize_params, _deserialize_params, codecs.cpp
                                                   // _deserialize_summary

}  // namespace brivet::parametrization
