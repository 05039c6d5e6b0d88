// The bodies of the functions and members the class statements declare. The
// catalogue files refer to them by name; each is defined in the topic file of
// its behaviour, named in the group headings below.
#pragma once

#include "form.hpp"

namespace brivet::parametrization::body {

// Each use of this macro below expands to a declaration only, with the one signature every body
// shares: a[0] is self and the following slots are the remaining arguments, in the order the
// catalogue's parameter lists give them. A new body needs a line in the matching group and a
// definition with exactly this signature in namespace body. Otherwise the catalogue's reference to
// body::name fails to compile or link. The macro is undefined at the end of the list, so files
// that include this header cannot declare bodies with it.
#define BRIVET_FORM_BODY(name) py::object name(const rt::Args& a);

// Shared (support.cpp, field_base.cpp).
BRIVET_FORM_BODY(raise_not_implemented)
BRIVET_FORM_BODY(generate_by_default)

// _AttrGroup (attr_group.cpp).
BRIVET_FORM_BODY(attr_group_getattr)
BRIVET_FORM_BODY(attr_group_init)
BRIVET_FORM_BODY(attr_group_setattr)

// Dotted keys (keys.cpp).
BRIVET_FORM_BODY(get_key_recursive)
BRIVET_FORM_BODY(set_key_recursive)
BRIVET_FORM_BODY(add_key_recursive)

// Lookups, operators and the dynamic-array constraint (constraints.cpp).
BRIVET_FORM_BODY(and_evaluate)
BRIVET_FORM_BODY(and_or_init)
BRIVET_FORM_BODY(check_string_in_params)
BRIVET_FORM_BODY(dynamic_array_constraint_evaluate)
BRIVET_FORM_BODY(dynamic_array_constraint_init)
BRIVET_FORM_BODY(dynamic_array_constraint_repr)
BRIVET_FORM_BODY(function_lookup_evaluate)
BRIVET_FORM_BODY(function_lookup_init)
BRIVET_FORM_BODY(function_lookup_repr)
BRIVET_FORM_BODY(is_equal_evaluate)
BRIVET_FORM_BODY(is_equal_init)
BRIVET_FORM_BODY(is_false_init)
BRIVET_FORM_BODY(is_not_equal_evaluate)
BRIVET_FORM_BODY(is_not_none_init)
BRIVET_FORM_BODY(is_true_init)
BRIVET_FORM_BODY(lookup_evaluate)
BRIVET_FORM_BODY(lookup_init)
BRIVET_FORM_BODY(lookup_repr)
BRIVET_FORM_BODY(not_evaluate)
BRIVET_FORM_BODY(not_init)
BRIVET_FORM_BODY(or_evaluate)
BRIVET_FORM_BODY(row_lookup_evaluate)
BRIVET_FORM_BODY(row_lookup_init)
BRIVET_FORM_BODY(row_lookup_repr)

// Field: construction, validation, generation (field_base.cpp) and constraint evaluation (field_constraints.cpp).
BRIVET_FORM_BODY(field_default_generate)
BRIVET_FORM_BODY(field_get_min_max)
BRIVET_FORM_BODY(field_get_valid_min_max_evaluation)
BRIVET_FORM_BODY(field_get_valid_visible_evaluation)
BRIVET_FORM_BODY(field_get_visibility)
BRIVET_FORM_BODY(field_handle_visible_constraint)
BRIVET_FORM_BODY(field_init)
BRIVET_FORM_BODY(field_validate)

// DynamicArray (dynamic_array.cpp).
BRIVET_FORM_BODY(dynamic_array_generate)
BRIVET_FORM_BODY(dynamic_array_generate_entity_type)
BRIVET_FORM_BODY(dynamic_array_handle_max)
BRIVET_FORM_BODY(dynamic_array_handle_min)
BRIVET_FORM_BODY(dynamic_array_handle_min_max)
BRIVET_FORM_BODY(dynamic_array_init)
BRIVET_FORM_BODY(dynamic_array_validate)

// Number and integer fields (fields_number.cpp).
BRIVET_FORM_BODY(integer_field_init)
BRIVET_FORM_BODY(number_field_generate)
BRIVET_FORM_BODY(number_field_generate_entity_type)
BRIVET_FORM_BODY(number_field_handle_max)
BRIVET_FORM_BODY(number_field_handle_min)
BRIVET_FORM_BODY(number_field_handle_min_max)
BRIVET_FORM_BODY(number_field_init)
BRIVET_FORM_BODY(number_field_specific_validation)
BRIVET_FORM_BODY(number_field_validate_parameters)

// Text and text-area fields (fields_text.cpp).
BRIVET_FORM_BODY(text_area_field_generate_entity_type)
BRIVET_FORM_BODY(text_area_field_init)
BRIVET_FORM_BODY(text_area_field_specific_validation)
BRIVET_FORM_BODY(text_field_generate_entity_type)
BRIVET_FORM_BODY(text_field_init)
BRIVET_FORM_BODY(text_field_specific_validation)

// Boolean, date and colour fields (fields_simple.cpp).
BRIVET_FORM_BODY(boolean_field_generate_entity_type)
BRIVET_FORM_BODY(boolean_field_init)
BRIVET_FORM_BODY(boolean_field_specific_validation)
BRIVET_FORM_BODY(color_field_deserialize_param)
BRIVET_FORM_BODY(color_field_generate_entity_type)
BRIVET_FORM_BODY(color_field_init)
BRIVET_FORM_BODY(color_field_serialize_param)
BRIVET_FORM_BODY(color_field_specific_validation)
BRIVET_FORM_BODY(date_field_deserialize_param)
BRIVET_FORM_BODY(date_field_generate_entity_type)
BRIVET_FORM_BODY(date_field_init)
BRIVET_FORM_BODY(date_field_serialize_param)
BRIVET_FORM_BODY(date_field_specific_validation)

// Select fields (fields_select.cpp) and option list elements (option_list.cpp).
BRIVET_FORM_BODY(autocomplete_field_init)
BRIVET_FORM_BODY(multi_select_field_init)
BRIVET_FORM_BODY(multi_select_field_specific_validation)
BRIVET_FORM_BODY(option_field_generate_entity_type)
BRIVET_FORM_BODY(option_field_init)
BRIVET_FORM_BODY(option_list_element_init)
BRIVET_FORM_BODY(option_list_element_is_visible)
BRIVET_FORM_BODY(option_list_element_label)
BRIVET_FORM_BODY(option_list_element_serialize)
BRIVET_FORM_BODY(option_list_element_value)
BRIVET_FORM_BODY(select_field_generate)
BRIVET_FORM_BODY(select_field_generate_entity_type)
BRIVET_FORM_BODY(select_field_handle_options_constraint)
BRIVET_FORM_BODY(select_field_init)
BRIVET_FORM_BODY(select_field_sanitize_and_check_options)
BRIVET_FORM_BODY(select_field_specific_validation)

// Table (table.cpp).
BRIVET_FORM_BODY(table_generate)
BRIVET_FORM_BODY(table_generate_entity_type)
BRIVET_FORM_BODY(table_init)
BRIVET_FORM_BODY(table_validate_column)

// Output field (output_field.cpp).
BRIVET_FORM_BODY(output_field_generate)
BRIVET_FORM_BODY(output_field_generate_entity_type)
BRIVET_FORM_BODY(output_field_init)
BRIVET_FORM_BODY(output_field_validate)

// Static and hidden elements (static_elements.cpp).
BRIVET_FORM_BODY(hidden_field_generate)
BRIVET_FORM_BODY(hidden_field_generate_entity_type)
BRIVET_FORM_BODY(hidden_field_init)
BRIVET_FORM_BODY(hidden_field_validate)
BRIVET_FORM_BODY(image_generate_entity_type)
BRIVET_FORM_BODY(image_init)
BRIVET_FORM_BODY(line_break_generate)
BRIVET_FORM_BODY(line_break_generate_entity_type)
BRIVET_FORM_BODY(text_generate_entity_type)
BRIVET_FORM_BODY(text_init)

// Buttons and interactions (buttons.cpp).
BRIVET_FORM_BODY(action_button_generate)
BRIVET_FORM_BODY(action_button_generate_entity_type)
BRIVET_FORM_BODY(action_button_init)
BRIVET_FORM_BODY(concrete_button_init)
BRIVET_FORM_BODY(interaction_init)
BRIVET_FORM_BODY(interaction_serialize)
BRIVET_FORM_BODY(map_select_init)
BRIVET_FORM_BODY(map_select_serialize)

// Entity fields and the child entity manager (fields_entity.cpp).
BRIVET_FORM_BODY(child_entity_manager_generate_entity_type)
BRIVET_FORM_BODY(child_entity_manager_init)
BRIVET_FORM_BODY(entity_field_generate_entity_type)
BRIVET_FORM_BODY(entity_field_init)
BRIVET_FORM_BODY(entity_multi_deserialize_param)
BRIVET_FORM_BODY(entity_multi_select_field_init)
BRIVET_FORM_BODY(entity_multi_serialize_param)
BRIVET_FORM_BODY(entity_multi_specific_validation)
BRIVET_FORM_BODY(entity_option_field_generate_entity_type)
BRIVET_FORM_BODY(entity_option_field_init)
BRIVET_FORM_BODY(entity_select_deserialize_param)
BRIVET_FORM_BODY(entity_select_serialize_param)
BRIVET_FORM_BODY(entity_select_specific_validation)
BRIVET_FORM_BODY(subset_entity_field_generate_entity_type)
BRIVET_FORM_BODY(subset_entity_field_init)

// Upload fields (fields_file.cpp).
BRIVET_FORM_BODY(file_field_base_init)
BRIVET_FORM_BODY(file_field_deserialize_param)
BRIVET_FORM_BODY(file_field_generate_entity_type)
BRIVET_FORM_BODY(file_field_serialize_param)
BRIVET_FORM_BODY(file_field_specific_validation)
BRIVET_FORM_BODY(multi_file_field_deserialize_param)
BRIVET_FORM_BODY(multi_file_field_serialize_param)
BRIVET_FORM_BODY(multi_file_field_specific_validation)

// Geometry-selection fields (fields_geometry.cpp).
BRIVET_FORM_BODY(geometry_field_generate_entity_type)
BRIVET_FORM_BODY(geometry_field_init)
BRIVET_FORM_BODY(geometry_field_specific_validation)
BRIVET_FORM_BODY(geometry_multi_select_generate_entity_type)
BRIVET_FORM_BODY(geometry_multi_select_init)
BRIVET_FORM_BODY(geometry_multi_select_specific_validation)

// Geographic fields (fields_geo.cpp).
BRIVET_FORM_BODY(geo_field_generate_entity_type)
BRIVET_FORM_BODY(geo_field_init)
BRIVET_FORM_BODY(geo_multi_field_init)
BRIVET_FORM_BODY(geo_multi_point_deserialize_param)
BRIVET_FORM_BODY(geo_multi_point_serialize_param)
BRIVET_FORM_BODY(geo_multi_polygon_deserialize_param)
BRIVET_FORM_BODY(geo_multi_polygon_serialize_param)
BRIVET_FORM_BODY(geo_multi_polyline_deserialize_param)
BRIVET_FORM_BODY(geo_multi_polyline_serialize_param)
BRIVET_FORM_BODY(geo_point_deserialize_param)
BRIVET_FORM_BODY(geo_point_serialize_param)
BRIVET_FORM_BODY(geo_polygon_deserialize_param)
BRIVET_FORM_BODY(geo_polygon_serialize_param)
BRIVET_FORM_BODY(geo_polyline_deserialize_param)
BRIVET_FORM_BODY(geo_polyline_serialize_param)

// Form root and layout containers (layout.cpp).
BRIVET_FORM_BODY(group_generate)
BRIVET_FORM_BODY(group_generate_entity_type)
BRIVET_FORM_BODY(group_init)
BRIVET_FORM_BODY(group_validate)
BRIVET_FORM_BODY(page_generate_entity_type)
BRIVET_FORM_BODY(page_init)
BRIVET_FORM_BODY(page_specific_validation)
BRIVET_FORM_BODY(parametrization_create_valid_params)
BRIVET_FORM_BODY(parametrization_generate)
BRIVET_FORM_BODY(parametrization_generate_entity_type)
BRIVET_FORM_BODY(parametrization_init)
BRIVET_FORM_BODY(parametrization_validate_field_name)
BRIVET_FORM_BODY(section_specific_validation)
BRIVET_FORM_BODY(step_generate)
BRIVET_FORM_BODY(step_generate_entity_type)
BRIVET_FORM_BODY(step_get_enabled)
BRIVET_FORM_BODY(step_handle_enabled_constraint)
BRIVET_FORM_BODY(step_init)
BRIVET_FORM_BODY(tab_init)
BRIVET_FORM_BODY(tab_specific_validation)

// Parameter codecs (codecs.cpp).
BRIVET_FORM_BODY(serialize_params)
BRIVET_FORM_BODY(deserialize_params)
BRIVET_FORM_BODY(deserialize_summary)

#undef BRIVET_FORM_BODY

// Defines a body whose behaviour a later part of the module provides.
#define BRIVET_FORM_NOT_YET(name) \
    py::object name(const rt::Args& a) { return not_yet(a); }

}  // namespace brivet::parametrization::body
