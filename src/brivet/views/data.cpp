// Data views: DataItem and DataGroup, the data sub-result that carries a group
// in a view payload, and the controller's Summary with its items.
#include "definitions.hpp"

namespace brivet::views {

namespace {

// Checked in DataGroup.__init__ against the positional count and the keyword count separately;
// since the two cannot be mixed, a group holds at most 100 items.
constexpr Py_ssize_t kMaxDataItemsInGroup = 100;
// Compared with the result of maximum_depth, where the top group counts as level 1; the error
// message in data_sub_result_serialize repeats the 3 as literal text.
constexpr long kMaxDataDepth = 3;
// The error message in summary_init repeats the 6 as literal text.
constexpr Py_ssize_t kMaxSummaryItems = 6;

// self[key] = value for the keyword arguments of a mapping's constructor, in
// order (through the mapping's own item assignment).
void store_items(py::handle self, py::handle keywords) {
    // Held while a __setitem__ may run app code, and walked as a for loop walks
    // a list (app code can reach any list through the collector).
    py::object pairs = to_list(rt::call_method(keywords, "items"));
    // Each pair is indexed as a (key, value) tuple; stores go through PyObject_SetItem so a
    // subclass's own item assignment runs, and a failing store raises at once, leaving the later
    // pairs unstored.
    for (py::handle pair : pairs) {
        if (PyObject_SetItem(self.ptr(), PyTuple_GET_ITEM(pair.ptr(), 0), PyTuple_GET_ITEM(pair.ptr(), 1)) < 0)
            rt::throw_current();
    }
}

// ------------------------------------------------------------ DataItem

py::object display_value(py::handle value, py::handle number_of_decimals) {
    // None shows as an empty string even when a number of decimals is given.
    if (value.is_none()) return py::str("");
    // Without a number of decimals every value is shown by str(), numbers included.
    if (number_of_decimals.is_none()) return rt::str(value);
    // bool passes PyLong_Check as a subclass of int, so it is formatted as a number too.
    if (PyFloat_Check(value.ptr()) || PyLong_Check(value.ptr())) {
        // The format spec is built from str(number_of_decimals): 2 gives ".2f", so 3 shows as
        // "3.00" and 12.5 with 1 gives "12.5".
        py::str fixed_point = rt::format_text(".%Sf", rt::str(number_of_decimals).ptr());
        return rt::steal(PyObject_Format(value.ptr(), fixed_point.ptr()));
    }
    // Reached only for a non-None, non-numeric value with decimals, such as a string.
    rt::raise(PyExc_TypeError, "number_of_decimals can only be used on numeric values");
}

// Slot order matches the parameters registered for DataItem.__init__ in define_data_content, with
// self first.
BRIVET_SLOTS(DataItemInit, self, label, value, subgroup, prefix, suffix, number_of_decimals, status, status_message,
             explanation_label);
// The display value is computed once here, so a later change to _value does not update
// _display_value.
py::object data_item_init(rt::Slots<DataItemInit> a) {
    py::handle self = a[DataItemInit::self];
    rt::setattr(self, "_label"_n, a[DataItemInit::label]);
    rt::setattr(self, "_value"_n, a[DataItemInit::value]);
    // A falsy subgroup (None or an empty group) is replaced by a new empty DataGroup, so _subgroup
    // always supports _serialize and its serialized children are then an empty list.
    rt::setattr(self, "_subgroup"_n,
                rt::truthy(a[DataItemInit::subgroup]) ? py::reinterpret_borrow<py::object>(a[DataItemInit::subgroup])
                                                      : rt::call(rt::global("DataGroup"_n)));
    rt::setattr(self, "_prefix"_n, a[DataItemInit::prefix]);
    rt::setattr(self, "_suffix"_n, a[DataItemInit::suffix]);
    // A string value with number_of_decimals set raises TypeError here, before the remaining
    // attributes are stored.
    rt::setattr(self, "_display_value"_n,
                display_value(a[DataItemInit::value], a[DataItemInit::number_of_decimals]));
    rt::setattr(self, "_status"_n, a[DataItemInit::status]);
    rt::setattr(self, "_status_message"_n, a[DataItemInit::status_message]);
    rt::setattr(self, "_explanation_label"_n, a[DataItemInit::explanation_label]);
    return py::none();
}

// Keys come out in the order label, value, display_value, prefix, suffix, children, status,
// status_message, explanation_label.
py::object data_item_serialize(rt::Self a) {
    py::handle self = a.self();
    py::dict out = new_dict();
    put_attributes(out, self, {{"label"_n, "_label"_n},
                               {"value"_n, "_value"_n},
                               {"display_value"_n, "_display_value"_n},
                               {"prefix"_n, "_prefix"_n},
                               {"suffix"_n, "_suffix"_n}});
    // Children are the subgroup's own serialized list, so nesting recurses through
    // DataGroup._serialize.
    put(out, "children"_n, rt::call_method(rt::getattr(self, "_subgroup"_n), "_serialize"));
    // The status is stored as an enum member; only its .value goes into the payload.
    put(out, "status"_n, rt::getattr(rt::getattr(self, "_status"), "value"_n));
    put_attributes(out, self,
                   {{"status_message"_n, "_status_message"_n}, {"explanation_label"_n, "_explanation_label"_n}});
    return out;
}

// Checks one affix (prefix or suffix) of a data item against its summary item.
void check_affix(py::handle mine, py::handle theirs, py::handle value_path, py::handle key, const char* warning_head,
                 const char* warning_tail, const char* missing_head, const char* mismatch) {
    // Truthiness decides "set", so the default empty string counts as no affix.
    bool mine_set = rt::truthy(mine), theirs_set = rt::truthy(theirs);
    // Only the SummaryItem set warns; only the DataItem set raises; both set but unequal raises;
    // neither set or both equal passes silently.
    if (!mine_set && theirs_set) {
        // The pieces join as, for instance, "DataItem 'weight' has no suffix, but the
        // corresponding SummaryItem defines 'kg'. This is probably confusing for the user."
        rt::warn(rt::format_text("%s%S%s%S%s", warning_head, value_path.ptr(), warning_tail, theirs.ptr(),
                      "'. This is probably confusing for the user."));
    } else if (mine_set && !theirs_set) {
        // missing_head is the bare word "prefix" or "suffix" that goes into the message.
        rt::raise(PyExc_ValueError,
                  rt::format_text("SummaryItem '%S' should define %s, since corresponding DataItem defines '%S'.",
                                  key.ptr(), missing_head, mine.ptr()));
    } else if (mine_set && theirs_set && !rt::equal(mine, theirs)) {
        rt::raise(PyExc_ValueError, rt::format_text("%s%S", mismatch, value_path.ptr()));
    }
}

BRIVET_SLOTS(DataItemValidate, self, summary_item, summary_item_key);
// Called by _DataSubResult._validate with the summary item that points at this item; the prefix is
// checked before the suffix, and both before the value type, so the first failing check is the one
// reported.
py::object data_item_validate(rt::Slots<DataItemValidate> a) {
    py::handle self = a[DataItemValidate::self], summary_item = a[DataItemValidate::summary_item],
               key = a[DataItemValidate::summary_item_key];
    // Messages name the summary item's dotted value path, not the data item's label.
    py::object value_path = rt::getattr(summary_item, "_value_path"_n);
    check_affix(rt::getattr(self, "_prefix"_n), rt::getattr(summary_item, "_prefix"_n), value_path, key, "DataItem '",
                "' has no prefix, but the corresponding summary defines '", "prefix",
                "DataItem prefix does not match prefix on SummaryItem. DataItem path: ");
    check_affix(rt::getattr(self, "_suffix"_n), rt::getattr(summary_item, "_suffix"_n), value_path, key, "DataItem '",
                "' has no suffix, but the corresponding SummaryItem defines '", "suffix",
                "DataItem suffix does not match SummaryItem. DataItem path: ");

    py::object item_type = rt::getattr(summary_item, "_item_type"_n);
    py::object value = rt::getattr(self, "_value"_n);
    bool wrong = false;
    // _item_type holds the strings set by summary_item_init; "str" accepts str and its subclasses,
    // "number" accepts None, int (bool included) and float; any other string is not checked.
    if (rt::equal(item_type, py::str("str"))) {
        wrong = !PyUnicode_Check(value.ptr());
    } else if (rt::equal(item_type, py::str("number"))) {
        wrong = !(value.is_none() || PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr()));
    }
    if (wrong) {
        // The message reports the value's Python type object, such as <class 'str'>.
        py::object value_type = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(Py_TYPE(value.ptr())));
        rt::raise(
            PyExc_ValueError,
            rt::format_text("DataItem '%S' has a different type than the the corresponding SummaryItem. DataItem type: "
                            "%S, SummaryItem type: %S",
                            value_path.ptr(), value_type.ptr(), item_type.ptr()));
    }
    return py::none();
}

// ------------------------------------------------------------ DataGroup

BRIVET_SLOTS(DataGroupInit, self, args, kwargs);
// Positional items are stored under "pos0", "pos1", ... in argument order; keyword items keep
// their names in call order.
py::object data_group_init(rt::Slots<DataGroupInit> a) {
    py::handle self = a[DataGroupInit::self], args = a[DataGroupInit::args], kwargs = a[DataGroupInit::kwargs];
    Py_ssize_t n_args = PyTuple_GET_SIZE(args.ptr()), n_kwargs = PyDict_GET_SIZE(kwargs.ptr());
    // Both limits are tested before the mixing check, so 101 positional items raise AttributeError
    // rather than anything else.
    if (n_kwargs > kMaxDataItemsInGroup || n_args > kMaxDataItemsInGroup)
        rt::raise(PyExc_AttributeError,
                  rt::format_text("Too many DataItems in DataGroup, maximum is %zd", kMaxDataItemsInGroup));
    // A call with no arguments at all passes both checks and stores nothing through store_items.
    if (n_args && n_kwargs)
        rt::raise(PyExc_TypeError,
                  "DataGroup initialization contains both keyword arguments and positional arguments. They cannot "
                  "be mixed.");
    if (n_args) {
        for (Py_ssize_t i = 0; i < n_args; ++i) {
            py::str key = rt::format_text("pos%zd", i);
            // Stored through PyObject_SetItem so a subclass's item assignment runs for positional
            // items too.
            if (PyObject_SetItem(self.ptr(), key.ptr(), PyTuple_GET_ITEM(args.ptr(), i)) < 0) rt::throw_current();
        }
        return py::none();
    }
    store_items(self, kwargs);
    return py::none();
}

BRIVET_SLOTS(DataGroupFromGroups, cls, groups);
// Merges groups in order: keys that re.match matches with pos(\d*), such as "pos0", are collected
// and renumbered by the new call, so groups with pos0, pos1 and pos0 yield pos0, pos1, pos2; other
// keys must be unique across all groups.
py::object data_group_from_groups(rt::Slots<DataGroupFromGroups> a) {
    py::handle cls = a[DataGroupFromGroups::cls], groups = a[DataGroupFromGroups::groups];
    py::object match = rt::getattr(rt::global("re"_n), "match"_n);
    py::str pattern("pos(\\d*)");
    py::list positional;
    py::dict keywords;
    for (py::handle group : groups) {
        for (py::handle pair : rt::call_method(group, "items")) {
            std::vector<py::object> key_item = rt::unpack(pair, 2);
            const py::object &key = key_item[0], &item = key_item[1];
            // A positional key is never checked for duplicates, since its item goes to the list
            // and not to the keyword dict.
            if (!rt::call(match, {pattern, key}).is_none()) {
                positional.append(item);
                continue;
            }
            // PyDict_Contains returns -1 when the key cannot be hashed, and that error is
            // rethrown.
            int present = PyDict_Contains(keywords.ptr(), key.ptr());
            if (present < 0) rt::throw_current();
            if (present)
                rt::raise(PyExc_KeyError,
                          rt::format_text("Key '%S' is already present in another DataGroup.", key.ptr()));
            rt::put(keywords, key, item);
        }
    }
    // The merged items go to cls as positional and keyword arguments; mixing both kinds across
    // groups then reaches DataGroup.__init__, which rejects the mix with TypeError.
    py::object args = rt::steal(PyList_AsTuple(positional.ptr()));
    return apply(cls, args, keywords);
}

// The `_serialize` of each item of a mapping, each with the item's key under
// "key": last in the item's dict, or first in a new one. An item that writes
// "key" itself raises `error` with `message`.
py::list serialize_keyed(py::handle mapping, py::handle error, const char* message, bool key_first) {
    // Example: a DataGroup key "length" gives the item's dict with "key": "length" added last; a
    // Summary key gives a new dict that starts with "key": "length".
    py::list out;
    py::handle key_name = "key"_n;
    for (py::handle pair : rt::call_method(mapping, "items")) {
        std::vector<py::object> key_item = rt::unpack(pair, 2);
        const py::object &key = key_item[0], &item = key_item[1];
        py::object entry = rt::call_method(item, "_serialize");
        // The check runs on the item's own output before the key is added, so the item cannot
        // claim "key" for itself.
        bool has_key = rt::contains(entry, key_name);
        if (has_key) rt::raise(error, message);
        if (key_first) {
            py::dict keyed = new_dict();
            put(keyed, key_name, key);
            // Because "key" was absent from entry, the update cannot overwrite it, and "key" stays
            // first in insertion order.
            if (PyDict_Update(keyed.ptr(), entry.ptr()) < 0) rt::throw_current();
            entry = keyed;
        } else if (PyObject_SetItem(entry.ptr(), key_name.ptr(), key.ptr()) < 0) {
            rt::throw_current();
        }
        out.append(entry);
    }
    return out;
}

// Keys go last in each dict, and a "key" written by an item raises KeyError.
py::object data_group_serialize(rt::Self a) {
    return serialize_keyed(a.self(), PyExc_KeyError,
                           "Not allowed to have a key named \"key\" in the serialized DataItem", false);
}

// ------------------------------------------------------------ _DataSubResult

// max(current_depth, max_depth), then one level deeper for every item whose
// subgroup holds items.
py::object maximum_depth(py::handle group, py::object current, py::object maximum) {
    // One guard per level of the walk, held across the recursive calls below.
    rt::RecursionGuard level(" while measuring the depth of a DataGroup");
    // Keeps the larger of the two: maximum 1 with current 2 becomes 2.
    if (rt::compare(maximum, current, Py_GT) == false) maximum = current;
    // Reads the public subgroup property; an empty subgroup is falsy and adds no level.
    for (py::handle item : rt::call_method(group, "values")) {
        py::object subgroup = rt::getattr(item, "subgroup"_n);
        if (rt::truthy(subgroup)) {
            // Trace: top group at 1 with an item whose subgroup has an item that itself has
            // sub-items gives calls at 2 and then 3, returning 3, the deepest allowed.
            py::object deeper = rt::steal(PyNumber_Add(current.ptr(), py::int_(1).ptr()));
            maximum = maximum_depth(subgroup, deeper, maximum);
        }
    }
    return maximum;
}

// The depth check runs before any serializing, so a too-deep group produces no payload at all.
py::object data_sub_result_serialize(rt::Self a) {
    py::object data = rt::getattr(a.self(), "data"_n);
    py::object depth = maximum_depth(data, py::int_(1), py::int_(1));
    // Only a depth strictly above 3 raises; the number in the message is the measured depth.
    if (rt::compare(depth, py::int_(kMaxDataDepth), Py_GT))
        rt::raise(PyExc_ValueError,
                  rt::format_text("Data is not allowed to have more than 3 levels of depth. Currently: %S",
                                  depth.ptr()));
    return rt::call_method(data, "_serialize");
}

BRIVET_SLOTS(DataSubResultValidate, self, summary, method_name);
// For each summary item fed by method_name, walks its dotted value path through nested groups and
// lets the data item found at the end check itself.
py::object data_sub_result_validate(rt::Slots<DataSubResultValidate> a) {
    py::handle self = a[DataSubResultValidate::self], summary = a[DataSubResultValidate::summary],
               method_name = a[DataSubResultValidate::method_name];
    py::object data = rt::getattr(self, "data"_n);
    for (py::handle pair : rt::call_method(summary, "items")) {
        std::vector<py::object> key_item = rt::unpack(pair, 2);
        const py::object &key = key_item[0], &summary_item = key_item[1];
        // Items fed by another view method or by 'parametrization' are skipped here.
        if (rt::compare(rt::getattr(summary_item, "_source"_n), method_name, Py_NE)) continue;
        py::object keys =
            rt::call_method(rt::getattr(summary_item, "_value_path"_n), "split", {py::str(".")});
        py::object group = data;
        py::object path = py::str("");
        py::object data_item = py::none();
        bool first = true;
        for (py::handle part : keys) {
            // path holds the prefix walked so far, so a value path "a.b.c" that is missing at b
            // fails with "Missing key `a.b` for summary".
            path = first ? rt::str(part) : py::object(rt::format_text("%S.%S", path.ptr(), part.ptr()));
            first = false;
            // A key that maps to None is also reported as missing, since None is the default of
            // get.
            data_item = rt::call_method(group, "get"_n, {part, py::none()});
            if (data_item.is_none())
                rt::raise(PyExc_ValueError, rt::format_text("Missing key `%S` for summary", path.ptr()));
            // The next part is looked up in this item's subgroup; after the last part this
            // subgroup is fetched but not used.
            group = rt::getattr(data_item, "subgroup"_n);
        }
        // data_item is the item at the last part of the path, checked against the summary item and
        // its key.
        rt::call_method(data_item, "_validate"_n, {summary_item, key});
    }
    return py::none();
}

// ------------------------------------------------------------ Summary

BRIVET_SLOTS(SummaryItemInit, self, label, item_type, source, value_path, suffix, prefix);
// Maps the type objects str, float and int to the strings "str" and "number" stored in _item_type;
// int is accepted with a warning and stored as "number".
py::object summary_item_init(rt::Slots<SummaryItemInit> a) {
    py::handle self = a[SummaryItemInit::self], item_type = a[SummaryItemInit::item_type];
    py::dict allowed;
    allowed[rt::builtins().str] = py::str("str");
    allowed[rt::builtins().float_] = py::str("number");
    allowed[rt::builtins().int_] = py::str("number");
    if (rt::equal(item_type, rt::builtins().int_)) {
        rt::warn("SummaryItem type 'int' will be treated as floating type, please use 'float' instead.");
    } else {
        int known = PyDict_Contains(allowed.ptr(), item_type.ptr());
        if (known < 0) rt::throw_current();
        if (!known) {
            // The list of a dict is its keys, so the message lists the type objects str, float and
            // int.
            py::object accepted = rt::steal(PySequence_List(allowed.ptr()));
            rt::raise(rt::global("SummaryError"_n),
                      rt::format_text("Invalid summary item type: %S, should be one of: %S. E.g. item_type=str.",
                                      item_type.ptr(), accepted.ptr()));
        }
    }
    rt::setattr(self, "_label"_n, a[SummaryItemInit::label]);
    // The lookup also succeeds for int, whose entry is "number", which is why the int case only
    // warns.
    rt::setattr(self, "_item_type"_n, rt::item(allowed, item_type));
    rt::setattr(self, "_source"_n, a[SummaryItemInit::source]);
    rt::setattr(self, "_value_path"_n, a[SummaryItemInit::value_path]);
    rt::setattr(self, "_suffix"_n, a[SummaryItemInit::suffix]);
    rt::setattr(self, "_prefix"_n, a[SummaryItemInit::prefix]);
    return py::none();
}

BRIVET_SLOTS(SummaryItemValidate, self, key, existing_view_methods);
// A 'parametrization' source always passes; any other source must be contained in
// existing_view_methods, or SummaryError names the source and the key.
py::object summary_item_validate(rt::Slots<SummaryItemValidate> a) {
    py::handle self = a[SummaryItemValidate::self], key = a[SummaryItemValidate::key],
               existing_view_methods = a[SummaryItemValidate::existing_view_methods];
    py::object source = rt::getattr(self, "_source"_n);
    if (rt::equal(source, py::str("parametrization"))) return py::none();
    bool defined = rt::contains(existing_view_methods, source);
    if (defined) return py::none();
    rt::raise(
        rt::global("SummaryError"_n),
        rt::format_text("Source '%S' of summary item '%S' is not defined in controller.", source.ptr(), key.ptr()));
}

// "type" carries "str" or "number", not the Python type given to the constructor.
py::object summary_item_serialize(rt::Self a) {
    py::handle self = a.self();
    py::dict out = new_dict();
    put_attributes(out, self, {{"label"_n, "_label"_n},
                               {"type"_n, "_item_type"_n},
                               {"source"_n, "_source"_n},
                               {"value_path"_n, "_value_path"_n},
                               {"suffix"_n, "_suffix"_n},
                               {"prefix"_n, "_prefix"_n}});
    return out;
}

BRIVET_SLOTS(SummaryInit, self, items);
// More than 6 keyword items raise SummaryError before any item is stored; item types are not
// checked here.
py::object summary_init(rt::Slots<SummaryInit> a) {
    py::handle self = a[SummaryInit::self], items = a[SummaryInit::items];
    if (PyDict_GET_SIZE(items.ptr()) > kMaxSummaryItems)
        rt::raise(rt::global("SummaryError"_n), "Maximum 6 items in a summary");
    store_items(self, items);
    return py::none();
}

BRIVET_SLOTS(SummaryValidate, self, existing_view_methods);
// Calls each item's _validate with its key in order, stopping at the first one that raises.
py::object summary_validate(rt::Slots<SummaryValidate> a) {
    for (py::handle pair : rt::call_method(a[SummaryValidate::self], "items")) {
        std::vector<py::object> key_item = rt::unpack(pair, 2);
        const py::object &key = key_item[0], &item = key_item[1];
        rt::call_method(item, "_validate"_n, {key, a[SummaryValidate::existing_view_methods]});
    }
    return py::none();
}

// Keys go first in each dict, and a "key" written by an item raises SummaryError.
py::object summary_serialize(rt::Self a) {
    return serialize_keyed(a.self(), rt::global("SummaryError"_n),
                           "Not allowed to have a key named \"key\" in serialized SummaryItem.", true);
}

}  // namespace

// DataItem must be defined before DataGroup, whose annotations use it; DataItem's defaults and
// annotations need DataStatus, with its member INFO, and Union already present in the module.
void define_data_content(rt::Module& m) {
    py::object str = rt::builtins().str;
    rt::def_class(
        m, "DataItem", {},
        "An entry of a DataGroup that fills the data view with a result.\n\n"
        "A DataItem can hold a further DataGroup as its subgroup, to nest results. When the item feeds a\n"
        "SummaryItem of the controller's summary, its prefix and suffix must equal those of the SummaryItem.\n\n"
        "Example::\n\n"
        "    result = DataGroup(\n"
        "        DataItem('Length', 12.5, suffix='m', number_of_decimals=1),\n"
        "        DataItem('Status', 'ok', status=DataStatus.SUCCESS, status_message='All checks passed'),\n"
        "    )",
        [&](rt::ClassBody& c) {
            // Parameter order must match the DataItemInit slots that data_item_init reads.
            c.method("__init__",
                     {rt::arg("label").annot(str).as_str(),
                      rt::arg("value").annot(rt::subscript(m.get("Union"), {str, rt::builtins().float_, py::none()})),
                      rt::arg("subgroup", py::none()).annot("DataGroup"),
                      rt::kwonly("prefix", py::str("")).annot(str).as_str(),
                      rt::kwonly("suffix", py::str("")).annot(str).as_str(),
                      rt::kwonly("number_of_decimals", py::none()).annot(rt::builtins().int_),
                      rt::kwonly("status", rt::getattr(m.get("DataStatus"), "INFO")).annot(m.get("DataStatus")),
                      rt::kwonly("status_message", py::str("")).annot(str).as_str(),
                      rt::kwonly("explanation_label", py::str("")).annot(str).as_str()}, data_item_init)
                .doc(":param label: text label of the item.\n"
                     ":param value: value of the item; a number is shown with `number_of_decimals` decimals when\n"
                     "    given.\n"
                     ":param subgroup: a DataGroup of sub-items shown underneath.\n"
                     ":param prefix: text in front of the value, such as a currency sign.\n"
                     ":param suffix: text behind the value, such as a unit.\n"
                     ":param number_of_decimals: number of decimals of a numeric value.\n"
                     ":param status: status of the item, which sets the colour of the status message.\n"
                     ":param status_message: text shown underneath the value.\n"
                     ":param explanation_label: text shown between the label and the value (for instance a\n"
                     "    calculation).");
            c.method("_serialize", {}, data_item_serialize).returns(rt::builtins().dict);
            // The subgroup property is what maximum_depth and _DataSubResult._validate read to
            // descend into nested items.
            c.property("subgroup", [](const rt::Args& a) {
                 return rt::getattr(a[0], "_subgroup"_n);
             }).returns(py::str("DataGroup"));
            c.static_method(
                 "_construct_display_value",
                 {rt::arg("value").annot(rt::subscript(m.get("Union"), {py::none(), str, rt::builtins().float_})),
                  rt::arg("number_of_decimals").annot(rt::subscript(m.get("Optional"), {rt::builtins().int_}))},
                 [](const rt::Args& a) { return display_value(a[0], a[1]); })
                .returns(str);
            c.method("_validate",
                     {rt::arg("summary_item").annot("SummaryItem"), rt::arg("summary_item_key").annot(str).as_str()},
                     data_item_validate)
                .returns(py::none());
        });

    // Fetched after its definition so the DataGroup varargs and varkw can be annotated with it.
    py::object data_item = m.get("DataItem");
    // Derived from OrderedDict, so insertion order fixes both the positional key numbering and the
    // serialized order.
    rt::def_class(
        m, "DataGroup", {m.get("OrderedDict")},
        "Container of at most 100 DataItems, given all positionally or all by keyword.\n\n"
        "Keywords are needed where a DataItem is looked up by the summary::\n\n"
        "    DataGroup(\n"
        "        length=DataItem('Length', 12.5, suffix='m'),\n"
        "        width=DataItem('Width', 3.0, suffix='m'),\n"
        "    )",
        [&](rt::ClassBody& c) {
            c.method("__init__", {rt::varargs("args").annot(data_item), rt::varkw("kwargs").annot(data_item)},
                     data_group_init);
            c.class_method("from_data_groups",
                           {rt::arg("groups").annot(rt::subscript(m.get("List"), {py::str("DataGroup")}))},
                           data_group_from_groups)
                .doc("A new DataGroup holding the items of all `groups`, in order.")
                .returns(py::str("DataGroup"));
            c.method("_serialize", {}, data_group_serialize).returns(rt::builtins().list);
        });
}

void define_data_sub_result(rt::Module& m) {
    py::object str = rt::builtins().str;
    rt::def_class(m, "_DataSubResult", {m.get("_SubResult")}, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("data"));
        // The group is kept as the public attribute data, which _serialize and _validate read.
        c.method("__init__", {rt::arg("data").annot(m.get("DataGroup"))}, [](const rt::Args& a) {
            rt::setattr(a[0], "data"_n, a[1]);
            return py::none();
        });
        c.method("_serialize", {}, data_sub_result_serialize).returns(rt::builtins().list);
        c.static_method("_deserialize", deserialize_params(), data_unchanged)
            .returns(m.get("Any"));
        // Exposes maximum_depth with both start values defaulting to 1, the level of a top group.
        c.static_method("_get_maximum_data_depth",
                        {rt::arg("data_group").annot(m.get("DataGroup")),
                         rt::arg("current_depth", py::int_(1)).annot(rt::builtins().int_),
                         rt::arg("max_depth", py::int_(1)).annot(rt::builtins().int_)},
                        [](const rt::Args& a) {
                            return maximum_depth(a[0], py::reinterpret_borrow<py::object>(a[1]),
                                                 py::reinterpret_borrow<py::object>(a[2]));
                        })
            .doc("The number of layers a DataGroup is nested.")
            .returns(rt::builtins().int_);
        c.method("_validate", {rt::arg("summary").annot("Summary"), rt::arg("method_name").annot(str).as_str()},
                 data_sub_result_validate)
            .doc("Checks the data result against the entity type's summary: each summary item fed by this view\n"
                 "method is present, with the prefix and suffix of its DataItem.")
            .returns(py::none());
    }, {});
}

void define_summary(rt::Module& m) {
    py::object str = rt::builtins().str;
    // The annotation names only str and float, although __init__ also accepts int with a warning.
    py::object item_type = rt::subscript(
        m.get("Union"), {rt::subscript(m.get("Type"), {str}), rt::subscript(m.get("Type"), {rt::builtins().float_})});
    rt::def_class(
        m, "SummaryItem", {},
        "One item of a summary, naming which input or result value is shown.\n\n"
        "Its source is either a view method of the controller, with the key of a DataItem as value path\n"
        "(keys of nested items joined by dots), or 'parametrization', with the dotted path of a parameter::\n\n"
        "    SummaryItem('Length', float, 'parametrization', 'geometry.length', suffix='m')\n"
        "    SummaryItem('Weight', float, 'get_data_view', 'weight', suffix='kg')",
        [&](rt::ClassBody& c) {
            c.method("__init__",
                     {rt::arg("label").annot(str).as_str(),
                      rt::arg("item_type").annot(item_type),
                      rt::arg("source").annot(str).as_str(), rt::arg("value_path").annot(str).as_str(),
                      rt::kwonly("suffix", py::str("")).annot(str).as_str(),
                      rt::kwonly("prefix", py::str("")).annot(str).as_str()}, summary_item_init)
                .doc(":param label: text label of the item.\n"
                     ":param item_type: str or float.\n"
                     ":param source: 'parametrization', or the name of a view method of the controller.\n"
                     ":param value_path: dotted path of the value in the parameters or in the view's data.\n"
                     ":param suffix: text behind the value, such as a unit.\n"
                     ":param prefix: text in front of the value, such as a currency sign.");
            c.method("_validate",
                     {rt::arg("key").annot(str).as_str(), rt::arg("existing_view_methods").annot(m.get("OrderedDict"))},
                     summary_item_validate)
                .returns(py::none());
            c.method("_serialize", {}, summary_item_serialize).returns(rt::builtins().dict);
        });

    // Derived from OrderedDict, so the keyword order of the items is the order of the serialized
    // list.
    rt::def_class(
        m, "Summary", {m.get("OrderedDict")},
        "The summary of result data items, shown in the summary view of an entity.\n\n"
        "Declared on a controller as its attribute `summary`, built from keyword SummaryItems::\n\n"
        "    class Controller(BrivetController):\n"
        "        summary = Summary(\n"
        "            length=SummaryItem('Length', float, 'parametrization', 'geometry.length', suffix='m'),\n"
        "        )",
        [&](rt::ClassBody& c) {
            // The items arrive as a keyword dict, which summary_init size-checks before storing.
            c.method("__init__", {rt::varkw("items").annot(m.get("SummaryItem"))}, summary_init)
                .doc(":param items: at most 6 SummaryItems, by keyword.");
            c.method("_validate", {rt::arg("existing_view_methods").annot(m.get("OrderedDict"))}, summary_validate)
                .returns(py::none());
            c.method("_serialize", {}, summary_serialize)
                .returns(rt::subscript(m.get("List"), {rt::builtins().dict}));
        });
}

}  // namespace brivet::views
