// The bodies of the functions and members the class statements declare. The
// catalogue files hand them over by name; each is defined in the topic file of
// its behaviour, named in the group headings below.
//
// A body reads its arguments through the named slots declared with it
// (BRIVET_SLOTS, or named in a comment when shared): the definition hands it
// over as rt::slotted<Slots>(body), which checks at load that the names are
// its parameters in order. A body without slots reads no argument.
#pragma once

#include <functional>

#include "form.hpp"

namespace brivet::parametrization::body {

#define BRIVET_FORM_BODY(name) py::object name(const rt::Args& a);

// A body made for one case of a behaviour (see the value kinds below).
using Function = std::function<py::object(const rt::Args&)>;

// ------------------------------------------------------------ slots shared by many members

BRIVET_SLOTS(SelfOnly, self);
BRIVET_SLOTS(SelfName, self, name);                   // _generate_entity_type, a group's _specific_validation
BRIVET_SLOTS(SelfParams, self, params);               // _evaluate, _is_visible, _serialize(params)
BRIVET_SLOTS(ValueCheck, self, value, params);        // _specific_validation
BRIVET_SLOTS(Validate, self, name, params, valid_params);
BRIVET_SLOTS(Encode, value);                          // _serialize_param
BRIVET_SLOTS(Decode, value, workspace_id, api);       // _deserialize_param
// _generate of an element that may stand in a dynamic array, and of one that may not.
BRIVET_SLOTS(Generate, self, name, params, entity_id, entity_name, workspace_id, dynamic_array_name);
BRIVET_SLOTS(GenerateOuter, self, name, params, entity_id, entity_name, workspace_id);
// The constraint handlers of fields and of the dynamic array.
BRIVET_SLOTS(FieldHandler, self, params, dynamic_array_name, entity_id, entity_name, workspace_id);
BRIVET_SLOTS(FieldHandleMinMax, self, params, dynamic_array_name, origin, entity_id, entity_name, workspace_id);
BRIVET_SLOTS(ArrayHandler, self, params, entity_id, entity_name, workspace_id);
BRIVET_SLOTS(ArrayHandleMinMax, self, params, origin, entity_id, entity_name, workspace_id);
// The class-level evaluations of Field and Step.
BRIVET_SLOTS(ClassConstraint, cls, constraint, params, dynamic_array_name, entity_id, entity_name, workspace_id);
BRIVET_SLOTS(OperandEvaluation, operand, params, entity_id, entity_name, workspace_id);

// Shared (field_base.cpp).
BRIVET_FORM_BODY(generate_by_default)                 // Generate
BRIVET_FORM_BODY(raise_not_implemented)               // (reads no argument)

// _AttrGroup (attr_group.cpp).
BRIVET_FORM_BODY(attr_group_init)                     // SelfOnly
BRIVET_FORM_BODY(attr_group_getattr)                  // SelfName
BRIVET_SLOTS(AttrGroupSetattr, self, name, value);
BRIVET_FORM_BODY(attr_group_setattr)

// Dotted keys (keys.cpp).
BRIVET_SLOTS(GetKey, params, key);
BRIVET_FORM_BODY(get_key_recursive)
BRIVET_SLOTS(SetKey, params, key, value);
BRIVET_FORM_BODY(set_key_recursive)
BRIVET_SLOTS(AddKey, dictionary, keys, value);
BRIVET_FORM_BODY(add_key_recursive)

// Lookups, operators and the dynamic-array constraint (constraints.cpp).
BRIVET_SLOTS(LookupInit, self, target);
BRIVET_FORM_BODY(lookup_init)                         // Lookup and RowLookup
BRIVET_FORM_BODY(lookup_repr)                         // SelfOnly
BRIVET_FORM_BODY(lookup_evaluate)                     // SelfParams
BRIVET_FORM_BODY(row_lookup_repr)                     // SelfOnly
BRIVET_SLOTS(RowLookupEvaluate, self, row_params);
BRIVET_FORM_BODY(row_lookup_evaluate)
BRIVET_SLOTS(FunctionLookupInit, self, func, func_args, kwargs);
BRIVET_FORM_BODY(function_lookup_init)
BRIVET_FORM_BODY(function_lookup_repr)                // SelfOnly
BRIVET_FORM_BODY(function_lookup_evaluate)            // SelfParams
BRIVET_SLOTS(OperandsInit, self, operands);
BRIVET_FORM_BODY(and_or_init)
BRIVET_FORM_BODY(and_evaluate)                        // SelfParams
BRIVET_FORM_BODY(or_evaluate)                         // SelfParams
BRIVET_SLOTS(OperandInit, self, operand);
BRIVET_FORM_BODY(not_init)
BRIVET_FORM_BODY(not_evaluate)                        // SelfParams
BRIVET_SLOTS(IsEqualInit, self, operand1, operand2);
BRIVET_FORM_BODY(is_equal_init)
BRIVET_FORM_BODY(is_equal_evaluate)                   // SelfParams
BRIVET_FORM_BODY(is_not_equal_evaluate)               // SelfParams
BRIVET_FORM_BODY(is_true_init)                        // OperandInit
BRIVET_FORM_BODY(is_false_init)                       // OperandInit
BRIVET_FORM_BODY(is_not_none_init)                    // OperandInit
BRIVET_SLOTS(CheckStringInParams, params, operands);
BRIVET_FORM_BODY(check_string_in_params)
BRIVET_SLOTS(DynamicArrayConstraintInit, self, dynamic_array_name, operand);
BRIVET_FORM_BODY(dynamic_array_constraint_init)
BRIVET_FORM_BODY(dynamic_array_constraint_repr)       // SelfOnly
BRIVET_FORM_BODY(dynamic_array_constraint_evaluate)   // SelfParams

// Field: construction, validation, generation (field_base.cpp) and constraint evaluation (field_constraints.cpp).
BRIVET_SLOTS(FieldInit, self, ui_name, name, prefix, suffix, default_, flex, visible, description);
BRIVET_FORM_BODY(field_init)
BRIVET_SLOTS(FieldValidate, self, name, params, valid_params, dynamic_array_name);
BRIVET_FORM_BODY(field_validate)
BRIVET_FORM_BODY(field_default_generate)              // Generate
BRIVET_FORM_BODY(field_handle_visible_constraint)     // ClassConstraint
BRIVET_SLOTS(GetVisibility, cls, visible, params, dynamic_array_name, entity_id, entity_name, workspace_id);
BRIVET_FORM_BODY(field_get_visibility)
BRIVET_FORM_BODY(field_get_valid_visible_evaluation)  // OperandEvaluation
BRIVET_FORM_BODY(field_get_min_max)                   // ClassConstraint
BRIVET_FORM_BODY(field_get_valid_min_max_evaluation)  // OperandEvaluation

// DynamicArray (dynamic_array.cpp).
BRIVET_SLOTS(DynamicArrayInit, self, ui_name, min, max, copylast, visible, default_, description, row_label);
BRIVET_FORM_BODY(dynamic_array_init)
BRIVET_FORM_BODY(dynamic_array_validate)              // Validate
BRIVET_FORM_BODY(dynamic_array_generate_entity_type)  // SelfName
BRIVET_FORM_BODY(dynamic_array_generate)              // GenerateOuter
BRIVET_FORM_BODY(dynamic_array_handle_min_max)        // ArrayHandleMinMax
BRIVET_FORM_BODY(dynamic_array_handle_min)            // ArrayHandler
BRIVET_FORM_BODY(dynamic_array_handle_max)            // ArrayHandler

// Number and integer fields (fields_number.cpp).
BRIVET_SLOTS(NumberFieldInit, self, ui_name, name, prefix, suffix, default_, step, min, max, num_decimals, visible,
             flex, variant, description);
BRIVET_FORM_BODY(number_field_init)
BRIVET_SLOTS(IntegerFieldInit, self, ui_name, name, prefix, suffix, default_, step, min, max, visible, flex,
             description);
BRIVET_FORM_BODY(integer_field_init)
BRIVET_FORM_BODY(number_field_validate_parameters)    // SelfOnly
BRIVET_FORM_BODY(number_field_specific_validation)    // ValueCheck
BRIVET_FORM_BODY(number_field_generate_entity_type)   // SelfName
BRIVET_FORM_BODY(number_field_generate)               // Generate
BRIVET_FORM_BODY(number_field_handle_min_max)         // FieldHandleMinMax
BRIVET_FORM_BODY(number_field_handle_min)             // FieldHandler
BRIVET_FORM_BODY(number_field_handle_max)             // FieldHandler

// Text and text-area fields (fields_text.cpp).
BRIVET_SLOTS(TextFieldInit, self, ui_name, name, prefix, suffix, default_, visible, flex, description);
BRIVET_FORM_BODY(text_field_init)
BRIVET_FORM_BODY(text_field_specific_validation)      // ValueCheck
BRIVET_FORM_BODY(text_field_generate_entity_type)     // SelfName
BRIVET_SLOTS(TextAreaFieldInit, self, ui_name, name, default_, visible, flex, description);
BRIVET_FORM_BODY(text_area_field_init)
BRIVET_FORM_BODY(text_area_field_specific_validation) // ValueCheck
BRIVET_FORM_BODY(text_area_field_generate_entity_type)  // SelfName

// Boolean, date and colour fields (fields_simple.cpp).
BRIVET_SLOTS(BooleanFieldInit, self, ui_name, name, default_, visible, flex, always_available, description);
BRIVET_FORM_BODY(boolean_field_init)
BRIVET_FORM_BODY(boolean_field_specific_validation)   // ValueCheck
BRIVET_FORM_BODY(boolean_field_generate_entity_type)  // SelfName
BRIVET_SLOTS(DateColorFieldInit, self, ui_name, name, default_, flex, visible, description);
BRIVET_FORM_BODY(date_color_field_init)               // DateField and ColorField
BRIVET_FORM_BODY(date_field_generate_entity_type)     // SelfName
BRIVET_FORM_BODY(date_field_serialize_param)          // Encode
BRIVET_FORM_BODY(date_field_deserialize_param)        // Decode
BRIVET_FORM_BODY(color_field_generate_entity_type)    // SelfName
BRIVET_FORM_BODY(color_field_serialize_param)         // Encode
BRIVET_FORM_BODY(color_field_deserialize_param)       // Decode

// Select fields (fields_select.cpp) and option list elements (option_list.cpp).
BRIVET_SLOTS(SelectFieldInit, self, ui_name, name, prefix, suffix, options, default_, flex, visible, multiple,
             description);
BRIVET_FORM_BODY(select_field_init)
// The public constructors: OptionField's, and MultiSelectField's and AutocompleteField's.
BRIVET_SLOTS(OptionFieldInit, self, ui_name, options, name, prefix, suffix, default_, visible, flex, description,
             variant, autoselect_single_option);
BRIVET_FORM_BODY(option_field_init)
BRIVET_SLOTS(ChoiceFieldInit, self, ui_name, options, name, prefix, suffix, default_, visible, flex, description);
BRIVET_FORM_BODY(multi_select_field_init)
BRIVET_FORM_BODY(autocomplete_field_init)             // ChoiceFieldInit
BRIVET_FORM_BODY(select_field_specific_validation)    // ValueCheck
BRIVET_FORM_BODY(multi_select_field_specific_validation)  // ValueCheck
BRIVET_FORM_BODY(select_field_generate_entity_type)   // SelfName
BRIVET_FORM_BODY(option_field_generate_entity_type)   // SelfName
BRIVET_FORM_BODY(select_field_generate)               // Generate
BRIVET_SLOTS(SanitizeOptions, options, field_name);
BRIVET_FORM_BODY(select_field_sanitize_and_check_options)
BRIVET_FORM_BODY(select_field_handle_options_constraint)  // FieldHandler
BRIVET_SLOTS(OptionListElementInit, self, value, label, visible);
BRIVET_FORM_BODY(option_list_element_init)
BRIVET_FORM_BODY(option_list_element_label)           // SelfOnly
BRIVET_FORM_BODY(option_list_element_value)           // SelfOnly
BRIVET_FORM_BODY(option_list_element_is_visible)      // SelfParams
BRIVET_FORM_BODY(option_list_element_serialize)       // SelfParams

// Table (table.cpp).
BRIVET_SLOTS(TableInit, self, ui_name, name, default_, visible, description);
BRIVET_FORM_BODY(table_init)
BRIVET_SLOTS(ValidateColumn, self, field_name);
BRIVET_FORM_BODY(table_validate_column)
BRIVET_FORM_BODY(table_generate_entity_type)          // SelfName
BRIVET_FORM_BODY(table_generate)                      // Generate

// Output field (output_field.cpp).
BRIVET_SLOTS(OutputFieldInit, self, ui_name, value, prefix, suffix, visible, flex, description);
BRIVET_FORM_BODY(output_field_init)
BRIVET_FORM_BODY(output_field_validate)               // Validate
BRIVET_FORM_BODY(output_field_generate_entity_type)   // SelfName
BRIVET_FORM_BODY(output_field_generate)               // Generate

// Static and hidden elements (static_elements.cpp).
BRIVET_SLOTS(TextInit, self, value, visible, flex);
BRIVET_FORM_BODY(text_init)
BRIVET_FORM_BODY(text_generate_entity_type)           // SelfName
BRIVET_SLOTS(ImageInit, self, path, align, caption, flex, max_width, visible);
BRIVET_FORM_BODY(image_init)
BRIVET_FORM_BODY(image_generate_entity_type)          // SelfName
BRIVET_FORM_BODY(line_break_generate_entity_type)     // SelfName
BRIVET_FORM_BODY(generate_unevaluated)                // Generate (LineBreak and HiddenField)
BRIVET_SLOTS(HiddenFieldInit, self, ui_name, name);
BRIVET_FORM_BODY(hidden_field_init)
BRIVET_FORM_BODY(hidden_field_validate)               // Validate
BRIVET_FORM_BODY(hidden_field_generate_entity_type)   // SelfName

// Buttons and interactions (buttons.cpp).
BRIVET_SLOTS(InteractionInit, self, view, selection);
BRIVET_FORM_BODY(interaction_init)
BRIVET_FORM_BODY(interaction_serialize)               // SelfOnly
BRIVET_SLOTS(MapSelectInit, self, view, selection, min_select, max_select);
BRIVET_FORM_BODY(map_select_init)
BRIVET_FORM_BODY(map_select_serialize)                // SelfOnly
// _ActionButton's constructor and those of the concrete buttons.
BRIVET_SLOTS(ButtonInit, self, ui_name, method, longpoll, visible, always_available, flex, description, interaction);
BRIVET_FORM_BODY(button_init)
BRIVET_FORM_BODY(action_button_generate_entity_type)  // SelfName
BRIVET_FORM_BODY(action_button_generate)              // GenerateOuter

// Entity fields and the child entity manager (fields_entity.cpp).
// _EntityField's constructor and those of the subset fields.
BRIVET_SLOTS(EntityFieldInit, self, ui_name, name, visible, flex, entity_type_names, description);
BRIVET_FORM_BODY(entity_field_init)
// EntityOptionField's and EntityMultiSelectField's constructors.
BRIVET_SLOTS(GenericEntityFieldInit, self, ui_name, entity_type_names, name, visible, flex, description);
BRIVET_FORM_BODY(entity_option_field_init)
BRIVET_FORM_BODY(entity_multi_select_field_init)      // GenericEntityFieldInit
BRIVET_FORM_BODY(entity_field_generate_entity_type)   // SelfName
BRIVET_FORM_BODY(entity_option_field_generate_entity_type)  // SelfName
BRIVET_FORM_BODY(subset_entity_field_generate_entity_type)  // SelfName
BRIVET_SLOTS(ChildEntityManagerInit, self, entity_type_name, visible);
BRIVET_FORM_BODY(child_entity_manager_init)
BRIVET_FORM_BODY(child_entity_manager_generate_entity_type)  // SelfName

// Upload fields (fields_file.cpp).
BRIVET_SLOTS(FileFieldInit, self, ui_name, file_types, max_size, name, visible, flex, description);
BRIVET_FORM_BODY(file_field_init)
BRIVET_FORM_BODY(file_field_generate_entity_type)     // SelfName

// Values of the entity, upload and geographic fields (value_lists.cpp): the
// value check, encoding and decoding of one kind of value, made for the kinds
// below (the ids in value_lists.cpp, the shapes in fields_geo.cpp).
struct ValueKind {
    const char* field;    // the field class the value check names
    const char* objects;  // null: one value; else a list of values of this class (as its messages name it)
    py::object (*encode)(py::handle value);
    py::object (*decode)(py::handle value, py::handle workspace_id, py::handle api);  // None: no value
    bool or_nothing;      // a list with a value that decodes to None decodes to no values (else TypeError)
};
extern const ValueKind entity_id, entity_ids, file_id, file_ids;
extern const ValueKind geo_point, geo_polyline, geo_polygon, geo_points, geo_polylines, geo_polygons;
Function value_check(const ValueKind& kind);          // ValueCheck (the ids)
Function value_serialize_param(const ValueKind& kind);  // Encode
Function value_deserialize_param(const ValueKind& kind);  // Decode

// Geometry-selection fields (fields_geometry.cpp).
BRIVET_SLOTS(GeometryFieldInit, self, ui_name, name, default_, visible, flex, description, view);
BRIVET_FORM_BODY(geometry_field_init)
BRIVET_FORM_BODY(geometry_field_specific_validation)  // ValueCheck
BRIVET_FORM_BODY(geometry_field_generate_entity_type) // SelfName
BRIVET_SLOTS(GeometryMultiSelectInit, self, ui_name, name, default_, visible, flex, description, view, min_select,
             max_select);
BRIVET_FORM_BODY(geometry_multi_select_init)
BRIVET_FORM_BODY(geometry_multi_select_specific_validation)  // ValueCheck
BRIVET_FORM_BODY(geometry_multi_select_generate_entity_type)  // SelfName

// Geographic fields (fields_geo.cpp).
BRIVET_SLOTS(GeoFieldInit, self, ui_name, name, default_, visible, description);
BRIVET_FORM_BODY(geo_field_init)
BRIVET_FORM_BODY(geo_multi_field_init)                // GeoFieldInit
BRIVET_FORM_BODY(geo_field_generate_entity_type)      // SelfName
// Form root and layout containers (layout.cpp).
BRIVET_SLOTS(ParametrizationInit, self, width);
BRIVET_FORM_BODY(parametrization_init)
BRIVET_FORM_BODY(parametrization_create_valid_params) // SelfParams
BRIVET_SLOTS(ValidateFieldName, self, parametrization);
BRIVET_FORM_BODY(parametrization_validate_field_name)
BRIVET_FORM_BODY(parametrization_generate_entity_type)  // SelfOnly
BRIVET_SLOTS(FormGenerate, self, params, entity_id, entity_name, workspace_id);
BRIVET_FORM_BODY(parametrization_generate)
// _Group's constructor and those of Tab and Section.
BRIVET_SLOTS(GroupInit, self, title, description, visible);
BRIVET_FORM_BODY(group_init)
BRIVET_FORM_BODY(group_validate)                      // Validate
BRIVET_FORM_BODY(group_generate_entity_type)          // SelfName
BRIVET_FORM_BODY(group_generate)                      // GenerateOuter
BRIVET_SLOTS(PageInit, self, title, views, description, visible, width);
BRIVET_FORM_BODY(page_init)
BRIVET_FORM_BODY(page_specific_validation)            // SelfName
BRIVET_FORM_BODY(page_generate_entity_type)           // SelfName
BRIVET_SLOTS(StepInit, self, title, views, description, enabled, previous_label, next_label, on_next, width);
BRIVET_FORM_BODY(step_init)
BRIVET_FORM_BODY(step_generate_entity_type)           // SelfName
BRIVET_FORM_BODY(step_generate)                       // GenerateOuter
BRIVET_SLOTS(StepEnabledConstraint, cls, constraint, params, entity_id, entity_name, workspace_id);
BRIVET_FORM_BODY(step_handle_enabled_constraint)
BRIVET_FORM_BODY(step_get_enabled)                    // OperandEvaluation
BRIVET_FORM_BODY(tab_specific_validation)             // SelfName
BRIVET_FORM_BODY(section_specific_validation)         // SelfName

// Parameter codecs (codecs.cpp).
BRIVET_SLOTS(SerializeParams, params);
BRIVET_FORM_BODY(serialize_params)
BRIVET_SLOTS(DeserializeParams, param_types, params, workspace_id, api);
BRIVET_FORM_BODY(deserialize_params)
BRIVET_SLOTS(DeserializeSummary, summary);
BRIVET_FORM_BODY(deserialize_summary)

#undef BRIVET_FORM_BODY

}  // namespace brivet::parametrization::body
