/*
 * Holds the docstring texts of the module's classes and members, and the two helpers that attach
 * them while the module loads. Most texts are built at compile time from macro fragments that join
 * as adjacent string literals. compose builds a docstring from a lead, then the module global
 * _PRIVILEGED_PARAM_DESCRIPTION as text, then a tail; assign uses a text as it is. Both find the
 * member first in the scope's namespace, then among the module globals, and set its __doc__.
 */
#include "docs.hpp"

namespace brivet::tollan::docs {

// compose does not read this constant; it reads the module global _PRIVILEGED_PARAM_DESCRIPTION,
// so that global decides the inserted text. The text opens and ends with a newline, so it stands
// on its own lines between a lead and a tail.
const char* const kPrivilegedParamDescription =
    "\n:param privileged: bypass the user access restrictions managed by the admin of an application.\n\n"
    "    .. warning:: If not used properly, (confidential) information which SHOULD NOT be accessible by a user may\n"
    "      leak (for instance by including data in a view). Please consider the following when using this flag:\n\n"
    "      - Make sure the app's admin is aware that the code circumvents certain permissions at specific places.\n"
    "      - Make sure to test the implementation thoroughly, to ensure no confidential data is leaked.\n\n"
    "    API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in "
    "brivet.config.toml. \n"
    "    This is to provide an additional layer of security / awareness. Restrictions can only be bypassed when "
    "using\n"
    "    the API module within a BRIVET app and within the context of the current workspace.\n";

namespace {

// A name in the scope's namespace, such as a class body being built, shadows a module global with
// the same name; a KeyError from the namespace leads to the global lookup.
py::object member_in(rt::Scope& scope, const char* name) {
    py::handle key = rt::interned(name);
    PyObject* value = PyObject_GetItem(scope.ns().ptr(), key.ptr());
    // PyObject_GetItem returns a new reference, which the returned object takes over.
    if (value) return py::reinterpret_steal<py::object>(value);
    rt::clear_expected({PyExc_KeyError});
    return rt::global(rt::interned(name));
}

}  // namespace

void compose(rt::Scope& scope, const char* name, const char* lead, const char* tail) {
    // The global is read on each call, so the description in force when compose runs is the one
    // used.
    py::object description = rt::global("_PRIVILEGED_PARAM_DESCRIPTION"_n);
    // PyObject_Format with no spec works like format(value, ""), which gives the text itself when
    // the value is a str.
    py::object formatted = py::reinterpret_steal<py::object>(PyObject_Format(description.ptr(), nullptr));
    if (!formatted) rt::throw_current();
    // For example, lead " Get the parent.\n" and tail "\n" give " Get the parent.\n" followed by
    // the description and then "\n".
    py::object doc = py::str(lead) + formatted + py::str(tail);
    rt::setattr(member_in(scope, name), "__doc__", doc);
}

void assign(rt::Scope& scope, const char* name, const char* text) {
    // The text is used as it is; no privileged description is inserted.
    rt::setattr(member_in(scope, name), "__doc__", py::str(text));
}

// Parameter fragments. Each ends with a newline, so fragments can follow one another as adjacent
// literals.
#define P_CHILD ":param include_params: True to include the parameters of the child entities.\n"
#define P_SIBLING ":param include_params: True to include the parameters of the sibling entities.\n"
#define P_ROOT ":param include_params: True to include the parameters of the root entities.\n"
#define P_TYPES \
    ":param entity_type_names: Only filters the entities of the defined type(s) (default = None, returns all).\n"
// The optional workspace_id line, added to only some of the client leads.
#define P_WS \
    ":param workspace_id: (optional) Provide id if you want to access resource from outside the context of the app\n"
// Warning fragments start at the left margin, with no indentation.
#define W_FILE ".. warning:: It is currently not possible to create a file-type entity\n"
// Both arguments are spliced into adjacent string literals, so they must be literals themselves.
// W_NAME, for instance, expands to a text ending "(e.g. \n    Entity.name) within the same job
// because of memoization.\n".
#define W_CACHED(example, reason)                                                                               \
    ".. warning:: Be aware that changes made using this method might not be reflected in subsequent API calls " \
    "(e.g. \n    " example ") within the same job because of " reason ".\n"
// W_CACHING and W_CHILDREN share their example and differ only in the reason they name.
#define W_CACHING W_CACHED("API.get_entity_children", "internal caching")
#define W_CHILDREN W_CACHED("API.get_entity_children", "memoization")
#define W_PARAMS W_CACHED("Entity.last_saved_params", "memoization")
#define W_NAME W_CACHED("Entity.name", "memoization")

namespace lead {
// Each lead opens with a space and ends with a newline, so whatever follows it starts on a fresh
// line.
const char* const entity_parent = " Get the parent of the entity.\n";
// Expands to the summary and a blank line, then the include_params line and the entity_type_names
// line.
const char* const entity_children = " Get the child entities.\n\n" P_CHILD P_TYPES;
const char* const entity_siblings = " Get the sibling entities.\n\n" P_SIBLING P_TYPES;
// Both warnings come straight after the summary; the parameter lines start after one extra
// newline.
const char* const entity_create_child =
    " Create a child entity with given name and type.\n\n" W_FILE W_CACHING
    "\n:param entity_type_name: type of the entity to be created (type must be a child-type of the parent "
    "entity).\n:param name: name of the entity to be created.\n:param params: params to be stored on the newly "
    "created entity.\n";
// Holds only the summary and a blank line, so anything appended follows it directly.
const char* const entity_delete = " Delete the entity.\n\n";
// The warning follows the summary, and a newline separates it from the params line.
const char* const entity_set_params = " Create a new revision of the entity, storing given params.\n\n" W_PARAMS
                                      "\n:param params: params to be stored on the newly created entity revision.\n";
const char* const entity_rename =
    " Rename the entity (creates a revision).\n\n" W_NAME "\n:param name: name of the newly created entity revision.\n";
// Matches the client's root-entities lead, except for its blank line and the missing workspace_id
// line.
const char* const workspace_get_root_entities = " Get the root entities.\n\n" P_ROOT P_TYPES;
const char* const get_entity = " Get the entity with given id.\n\n:param id_: entity_id\n";
// The blank line here holds four spaces, unlike the blank lines of the other leads.
const char* const client_get_root_entities = " Get the root entities.\n    \n" P_ROOT P_TYPES P_WS;
const char* const client_get_entity_parent = " Get the parent entity of the entity with given id.\n\n" P_WS;
const char* const client_get_entity_children = " Get the child entities of the entity with given id.\n\n" P_CHILD P_TYPES;
const char* const client_get_entity_siblings =
    " Get the sibling entities of the entity with given id.\n\n" P_SIBLING P_TYPES P_WS;
// Ends with the workspace_id line; kGetEntityFileTail holds the return line and the raises line.
const char* const client_get_entity_file =
    " Get the file of the entity with given id.\n\n:param entity_id: id of the entity to get the file from.\n" P_WS;
const char* const client_create_child_entity =
    " Create a child entity with given name and type from parent entity with given id.\n\n" W_FILE W_CHILDREN
    "\n:param parent_entity_id: id of the parent entity to create the child from.\n:param entity_type_name: type of "
    "the entity to be created (type must be a child-type of the parent entity).\n:param name: name of the entity to "
    "be created.\n:param params: params to be stored on the newly created entity.\n" P_WS;
const char* const client_get_entity_revisions =
    " Get all revisions of the entity with given id.\n\n:param entity_id: id of the entity to get the revisions "
    "from.\n";
const char* const client_delete_entity =
    " Delete the entity with given id.\n\n:param entity_id: id of the entity to be deleted.\n" P_WS;
const char* const client_set_entity_params =
    " Create a new revision of the entity with given id, storing given params.\n\n" W_PARAMS
    "\n:param entity_id: id of the entity to create a revision for.\n:param params: params to be stored on the newly "
    "created entity revision.\n" P_WS;
const char* const client_rename_entity = " Rename the entity with given id (creates a revision).\n\n" W_NAME
                                         "\n:param entity_id: id of the entity to rename.\n:param name: name of the "
                                         "newly created entity revision.\n";
const char* const client_get_entities_by_type =
    " Get all entities of the given type.\n\n:param entity_type_name: entity type to get all entities for.\n" P_WS;
// The summary breaks its line after "creation of", and the warning runs over two lines indented by
// four spaces.
const char* const client_generate_upload_url =
    " Generate a URL to enable the uploading of a file along with the creation of \na child entity.\n\n.. warning:: "
    "This method was introduced to mitigate the use of hard-coded backend endpoints in app code. The use of this "
    "\n    method other than for the previously mentioned reason is highly discouraged.\n\n:param entity_type_name: "
    "entity type to generate a URL for.\n" P_WS;
}  // namespace lead

// Opens with two newlines, so it starts after a blank line below whatever precedes it.
const char* const kGetEntityFileTail =
    "\n\n:return: File object (SourceType.URL)\n:raises ValueError: if file does not have a file associated with "
    "it.\n";
// The first two of these texts end in a space and the third ends in a period; none has a newline.
const char* const kWorkspaceGetEntityTypes = " Get the entity types in the workspace. ";
const char* const kWorkspaceGetEntityType = " Get the entity type with given id in the workspace. ";
const char* const kGetCurrentUser = " Get the current user in the environment.";

// W_API has no trailing newline; each text that uses it adds its own separating text after it.
#define W_API ".. warning:: Do not instantiate this class directly, it is created by the API."
// what names the item type, name the example variable, and source the expression assigned to it.
// LIST_DOC("Entity", "children", "entity.children()") gives the code line "children =
// entity.children()" followed by "children[0]  # first item". The expansion ends in a newline and
// four spaces.
#define LIST_DOC(what, name, source)                                                         \
    W_API "\n\n    Object which resembles a list of " what " objects.\n\n"                    \
          "    Most commonly used list operations are supported:\n\n"                         \
          "    .. code-block:: python\n\n"                                                    \
          "        # indexing\n"                                                              \
          "        " name " = " source "\n"                                                    \
          "        " name "[0]  # first item\n"                                               \
          "        " name "[-1]  # last item\n\n"                                             \
          "        # length\n"                                                                \
          "        len(" name ")\n\n"                                                         \
          "        # for loop\n"                                                              \
          "        for item in " name ":\n"                                                   \
          "            # do something with item\n"                                            \
          "            ...\n\n    "

namespace cls {
// Class docstrings. Continuation lines are indented by four spaces, and most texts end in a
// newline plus four spaces.
const char* const FileResource =
    " File resource stored in the file manager.\n\n"
    "    .. warning:: Do not instantiate this class directly, it will be returned in the parameter set when using a\n"
    "        :class:`brivet.parametrization.FileField` or :class:`brivet.parametrization.MultiFileField`.\n    ";
// User has two blank lines before its warning.
const char* const User = " User information.\n\n\n    " W_API "\n    ";
// Opens with a version marker line before the warning; Workspace, EntityTypeList, WorkspaceList
// and Job open the same way.
const char* const versioned_record = " ::version(v14.9.0)\n\n    " W_API "\n    ";
const char* const EntityType = "\n    " W_API "\n\n    ";
// The only class text here without a warning line, and it stays on a single line.
const char* const ResolvedEntity =
    " Entity that has been resolved through a get-request. Can be done both with or without params. ";
const char* const Entity = "\n    " W_API "\n    ";
const char* const Workspace =
    " ::version(v14.9.0)\n\n    " W_API
    "\n\n    Can be used to fetch additional data within the given workspace.\n\n"
    "    .. code-block:: python\n\n"
    "        workspace = api.get_workspace(workspace_id)\n"
    "        for entity in workspace.get_root_entities():\n"
    "            ...\n"
    "        for entity_type in workspace.get_entity_types():\n"
    "            ...\n\n    ";
// Each list text is the shared LIST_DOC with its own item type, variable and source expression.
const char* const EntityList = "\n    " LIST_DOC("Entity", "children", "entity.children()");
const char* const EntityRevisionList = "\n    " LIST_DOC("EntityRevision", "revisions", "entity.revisions()");
const char* const EntityTypeList =
    " ::version(v14.9.0)\n\n    " LIST_DOC("EntityType", "entity_types", "api.get_entity_types()");
const char* const WorkspaceList = " ::version(v14.9.0)\n\n    " LIST_DOC("Workspace", "workspaces", "api.get_workspaces()");
const char* const Job = " ::version(v14.12.0)\n\n    " W_API "\n    ";
// Describes the three ways to construct API, each followed by an example block whose code is
// indented by eight spaces.
const char* const API =
    "\n    Starting point of making an API call to, for example, retrieve properties of an entity.\n\n"
    "    It can be initialised:\n\n"
    "    1. within a BRIVET app, without arguments, to reach any data within the corresponding workspace;\n"
    "    2. **(new in v14.9.0)** within a BRIVET app, with a `token` argument, to reach any data within the\n"
    "       environment (cross-workspace);\n"
    "    3. **(new in v14.9.0)** outside a BRIVET app, with the `token` and `environment` arguments, to reach any\n"
    "       data within that environment.\n\n"
    "    The permissions of the user (group) are reflected on the permissions of the API calls: a user who has\n"
    "    only read-navigate or read-basic permission cannot read the params of an object (read-all) through it.\n\n"
    "    Example case 1 (within a BRIVET app):\n\n"
    "    .. code-block:: python\n\n"
    "        api = API()\n"
    "        my_entity = api.get_entity(entity_id)\n"
    "        parent = my_entity.parent()\n"
    "        parent_params = parent.last_saved_params\n\n"
    "    Example case 2 (within a BRIVET app, cross-workspace):\n\n"
    "    .. code-block:: python\n\n"
    "        api = API(token=os.environ[\"BRIVET_TOKEN\"])\n"
    "        for workspace in api.get_workspaces():\n"
    "            for entity in workspace.get_root_entities():\n"
    "                ...\n\n"
    "    Example case 3 (outside a BRIVET app, e.g. in a script):\n\n"
    "    .. code-block:: python\n\n"
    "        import os\n\n"
    "        from brivet.tollan import API\n\n"
    "        api = API(environment=\"cloud.example.com\", token=os.environ[\"BRIVET_TOKEN\"])\n"
    "        for workspace in api.get_workspaces():\n"
    "            for entity in workspace.get_root_entities():\n"
    "                ...\n\n    ";
}  // namespace cls

namespace member {
// Member docstrings indent their continuation lines by eight spaces and end in a newline plus
// eight spaces. This one holds the environment and token lines, then one automethod line for each
// documented client method.
const char* const api_init =
    "\n        :param environment: host name of the platform environment (e.g. \"cloud.example.com\"); required when "
    "the\n            API is used outside a BRIVET app.\n"
    "        :param token: personal access token; required when the API is used outside a BRIVET app, optional\n"
    "            within one (it then gives access to the whole environment instead of the current workspace).\n\n"
    "        .. automethod:: get_workspace\n"
    "        .. automethod:: get_workspaces\n"
    "        .. automethod:: get_entity_type\n"
    "        .. automethod:: get_entity_types\n"
    "        .. automethod:: get_entity\n"
    "        .. automethod:: get_entities_by_type\n"
    "        .. automethod:: get_root_entities\n"
    "        .. automethod:: get_entity_parent\n"
    "        .. automethod:: get_entity_children\n"
    "        .. automethod:: get_entity_siblings\n"
    "        .. automethod:: get_entity_revisions\n"
    "        .. automethod:: get_entity_file\n"
    "        .. automethod:: get_current_user\n"
    "        .. automethod:: create_child_entity\n"
    "        .. automethod:: delete_entity\n"
    "        .. automethod:: rename_entity\n"
    "        .. automethod:: set_entity_params\n        ";
// The example block indents its lines four spaces deeper than the text around it.
const char* const get_workspaces =
    " ::version(v14.9.0)\n\n"
    "        Get the workspaces in the environment. Requires a `token` to be set on the API class.\n\n"
    "        .. code-block:: python\n\n"
    "            for workspace in api.get_workspaces():\n"
    "                for entity in workspace.get_root_entities():\n"
    "                    ...\n\n"
    "        :param app_name: filter the workspaces by the name of their app.\n"
    "        :param include_archived: True to include archived workspaces (only permitted for Organization "
    "Admins).\n        ";
const char* const get_workspace =
    " ::version(v14.9.0)\n\n"
    "        Get the workspace with given id. Requires a `token` to be set on the API class.\n\n"
    "        :param id_: workspace_id\n        ";
const char* const get_entity_type =
    " ::version(v14.9.0)\n\n"
    "        Get the entity type with given id.\n\n"
    "        :param id_: entity_type_id\n"
    "        :param workspace_id: (optional) Provide id if you want to access resource from outside the context of "
    "the app\n        ";
const char* const get_entity_types =
    " ::version(v14.9.0)\n\n"
    "        Get the entity types.\n\n"
    "        :param workspace_id: (optional) Provide id if you want to access resource from outside the context of "
    "the app\n        ";
// The full compute text, with both the workspace_id and entity_id lines; the two macros below
// reproduce its opening and its closing for the other compute texts.
const char* const entity_compute =
    " ::version(v14.12.0)\n\n"
    "        Compute a callable entity controller method (view-method, button-method, step-method or\n"
    "        preprocess-method) and return its result.\n\n"
    "        :param workspace_id: workspace in which the entity resides.\n"
    "        :param entity_id: entity from which the controller method is called.\n"
    "        :param method_name: name of the controller method.\n"
    "        :param params: params with which the controller method is called.\n"
    "        :param timeout: maximum duration of the job, after which it times out.\n\n"
    "        :return: return value of the controller method.\n        ";
#define COMPUTE_LEAD                                                                                           \
    " ::version(v14.12.0)\n\n"                                                                                 \
    "        Compute a callable entity controller method (view-method, button-method, step-method or\n"        \
    "        preprocess-method) and return its result.\n\n"
#define COMPUTE_TAIL                                                                                           \
    "        :param method_name: name of the controller method.\n"                                              \
    "        :param params: params with which the controller method is called.\n"                               \
    "        :param timeout: maximum duration of the job, after which it times out.\n\n"                       \
    "        :return: return value of the controller method.\n        "
// handle_compute is only the lead and the tail, with neither a workspace_id nor an entity_id line.
const char* const handle_compute = COMPUTE_LEAD COMPUTE_TAIL;
// workspace_compute adds the entity_id line between the lead and the tail.
const char* const workspace_compute =
    COMPUTE_LEAD "        :param entity_id: entity from which the controller method is called.\n" COMPUTE_TAIL;
const char* const handle_get_file =
    " Get the file of the entity.\n\n"
    "        :return: File object (SourceType.URL)\n"
    "        :raises ValueError: if the entity does not have a file associated with it.\n        ";
const char* const handle_revisions = " Get the revisions of the entity. ";
// These two are single lines, with no leading space and no indentation.
const char* const file_resource_file = "Returns the File object (URL-file) attached to the resource.";
const char* const file_resource_filename = "Returns the filename of the resource (API call required!).";
const char* const file_record_init =
    " File resource stored in the file manager.\n\n"
    "        :param source_id: Unique identifier\n"
    "        :param scope: Scope of the file ('entity' | 'workspace')\n"
    "        :param entity_id: Entity id to which the file is bound in case of 'entity' scope (None for 'workspace' "
    "scope)\n"
    "        :param filename: Name of the file\n        ";
// The three list member texts are single sentences with no trailing newline.
const char* const list_len = "Do a paginated request to retrieve the count";
const char* const list_getitem =
    "Do a paginated request to retrieve with specific limit and offset to retrieve the resource at an index";
const char* const list_iter = "Create an iterator of a paginated request";
// Documents TimeoutError from get_result; entity_compute passes a timeout to get_result only when
// the timeout is true-like.
const char* const job_get_result =
    "Obtain the job result\n\n        :return: Job result\n        :raises TimeoutError: If timeout is exceeded\n"
    "        ";
// States that the arguments are part of the cache key, so the positional and keyword forms of one
// call get separate entries.
const char* const memoize =
    " Cache the result of a reader of the API for the current job.\n\n"
    "    The cache key is made of the reader's name, the attributes of the API object and the arguments of the "
    "call,\n    so the same call written once with a positional and once with a keyword argument is cached "
    "twice:\n    give memoized readers keyword-only arguments.\n    ";
}  // namespace member

}  // namespace brivet::tollan::docs
