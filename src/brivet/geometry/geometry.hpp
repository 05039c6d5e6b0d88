// Shared by the sources of brivet.geometry: the objects the load made, the
// annotation and declaration helpers, and the fast paths of the module's
// value classes.
#pragma once

#include "arrays.hpp"

#include <initializer_list>
#include <string>

#include "brivet/fast_paths.hpp"
#include "brivet/runtime.hpp"
#include "core/transform.hpp"
#include "core/vector.hpp"

namespace brivet::geometry {

namespace py = pybind11;
namespace rt = brivet::rt;
using namespace brivet::rt::literals;

// ------------------------------------------------------------ load state

// Objects made or imported by the load. The module loads once per process, so
// these live as long as the process (deliberately never released).
struct Refs {
    PyObject* globals = nullptr;  // the module's namespace
    PyTypeObject* vector = nullptr;
    PyTypeObject* point = nullptr;
    PyObject* group = nullptr;
    PyObject* gltf = nullptr;
    PyObject* scene = nullptr;  // trimesh.Scene
    PyObject* geometry = nullptr;  // trimesh.parent.Geometry
    // The kit's own _to_trimesh functions of the composites that _GLTF.to_gltf
    // assembles directly into its scene (see assembly.cpp).
    PyObject* group_export = nullptr;
    PyObject* pattern_export = nullptr;
    PyObject* parts_export[2] = {nullptr, nullptr};  // Extrusion, ArcExtrusion
    // Made at load, never while a call runs: an initialiser that runs Python
    // code in a function-local static would let a second thread wait on the
    // static's guard while it holds the GIL.
    PyObject* from_iterable = nullptr;  // itertools.chain.from_iterable
    PyObject* ndarray = nullptr;        // numpy.ndarray
    // The trimesh classes whose content the native GLB writer handles.
    PyObject* trimesh_mesh = nullptr;      // trimesh.Trimesh
    PyObject* trimesh_path = nullptr;      // trimesh.path.Path3D
    PyObject* texture_visuals = nullptr;   // trimesh.visual.TextureVisuals
    PyObject* pbr_material = nullptr;      // trimesh.visual.material.PBRMaterial
    PyObject* line_entity = nullptr;       // trimesh.path.entities.Line
};
extern Refs the_refs;
inline Refs& refs() { return the_refs; }

// A new float object.
inline py::object float_of(double v) { return rt::steal(PyFloat_FromDouble(v)); }

// ------------------------------------------------------------ declarations

// The module's own frequently used annotations, made once while the module
// loads (built-in types are rt::builtins()).
struct Annotations {
    py::object triple;          // Tuple[float, float, float]
    py::object pair;            // Tuple[float, float]
    py::object geometry3d;      // trimesh.parent.Geometry3D
    py::object ndarray;         // np.ndarray
};
const Annotations& annotations();
void prepare_annotations(rt::Module& m);

// The keyword-only `identifier` parameter of the 3D objects: str or None,
// None by default.
rt::Param identifier_param();

// super(owner, self).__init__(*positional, identifier=identifier) in a method
// body: the base class's constructor as the body's class statement sees it.
void init_base(const rt::Args& a, std::initializer_list<py::handle> positional, py::handle identifier);

// `material` when it is true by truth value, else a new Material named
// "default-material" of the module's Material class.
py::object material_or_default(py::handle material);

// mesh.visual = owner.material._to_trimesh(len(mesh.vertices)): a trimesh mesh
// made for `owner` in the owner's material.
void paint_mesh(py::handle mesh, py::handle owner);
// owner._material = material, and every part in owner._children gets it too
// (the material setter of the composite solids).
void set_parts_material(py::handle owner, py::handle material);

// Getter of a property whose behaviour another part of the module provides later.
py::object not_yet(rt::Self a);
// Getter of `children` on composite solids, which keep their parts internal:
// AttributeError "'<class name>' has no attribute 'children'".
py::object hidden_children(rt::Self a);

// ------------------------------------------------------------ value fast paths

// Three plain instance attributes of the module's value classes (x, y, z of
// Vector; _x, _y, _z of Point). Writes go through ordinary attribute
// assignment. Reads of an instance of the exact class, and the first store
// into one just made, reach the values directly (the runtime's fast paths)
// when `calibrate` found them there at load and the class still behaves as
// the module made it: no class attribute under these names, no __setattr__ or
// __getattribute__, its own __new__, __init__ and metaclass, and its own
// version of every other member a direct read stands in for (Point's x, y, z,
// iteration and items). Anything else goes through ordinary attribute access.
class Triple {
public:
    explicit Triple(const char* a, const char* b, const char* c);
    PyObject* const* names() const { return names_; }
    // The three values, held (a property or __getattr__ may make each one
    // afresh, and a later read may rebind the others); false with a Python
    // error set when one is missing.
    bool read(PyObject* obj, bool exact, py::object out[3]) const {
        if (exact && intact(Py_TYPE(obj)) && rt::fast::first_attributes(obj, names_, 3, out)) return true;
        return read_attributes(obj, out);
    }
    // The three values as doubles when `obj` is of the exact class and all
    // three are floats (the common case of the hot operations).
    bool read_floats(PyObject* obj, PyTypeObject* exact_type, core::Vec3& out) const {
        if (Py_TYPE(obj) != exact_type || !intact(exact_type)) return false;
        double v[3];
        if (!rt::fast::first_floats(obj, names_, 3, v)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
    // Stores three new references (stolen) in order; false with an error set.
    bool write(PyObject* obj, PyObject* values[3]) const;
    // The same store on an instance of the exact class just made by its
    // tp_new, straight into where its attributes live (what three ordinary
    // assignments would leave there); false, storing nothing, when that
    // cannot be done directly.
    bool fill_fresh(PyObject* obj, PyObject* values[3]) const {
        return calibrated_ && rt::fast::fill_fresh(watch_, obj, names_, values, 3);
    }
    // Checks on a fresh instance of the exact class whether its values can be
    // read directly, and records the class with the members the direct reads
    // stand in for besides __init__ and the three names; called once at load.
    void calibrate(PyObject* instance, std::initializer_list<const char*> members = {});
    // Whether `type` is the calibrated class and behaves as it did then.
    bool intact(PyTypeObject* type) const { return calibrated_ && watch_.unchanged(type); }

private:
    bool read_attributes(PyObject* obj, py::object out[3]) const;
    PyObject* names_[3];
    bool calibrated_ = false;
    rt::fast::ClassWatch watch_;
};
// The two triples, made when the module loads (see prepare_refs).
extern Triple* the_vector_xyz;
extern Triple* the_point_xyz;
inline Triple& vector_xyz() { return *the_vector_xyz; }
inline Triple& point_xyz() { return *the_point_xyz; }

// A new instance of an exact module class holding three floats: while the
// class is as the module made it, without the constructor call, whose whole
// effect this is; otherwise by calling the class.
PyObject* new_exact(PyTypeObject* type, const Triple& triple, const double v[3]);

// cls(x, y, z) for a Vector class, with the fast path for the exact class.
py::object make_vector(py::handle cls, const core::Vec3& v);
inline py::object make_vector(const core::Vec3& v) { return make_vector(reinterpret_cast<PyObject*>(refs().vector), v); }

// An iterator that calls reader(obj) at its first step and then yields the
// items of what it returned: a generator that reads its values when it takes
// its first step.
py::object lazy_items(py::handle reader, py::handle obj);

// (runtime candidate)
// The items of `sequence` as PySequence_Fast reads them (a list or tuple as it
// is, anything else iterated; TypeError `message` for what is not iterable),
// held where app code cannot reach them: a list's items copied into a new
// tuple, a tuple itself, anything else in a new list. Read the result with
// PySequence_Fast_GET_SIZE and PySequence_Fast_ITEMS: its items stay in place
// and alive while it is held, whatever a conversion, a comparison, the
// collector or another thread does to `sequence` meanwhile.
py::object item_snapshot(py::handle sequence, const char* message);

// An index in 0..size-1 with a list's errors: TypeError for a non-integer,
// IndexError for anything else out of range (negative indices included).
long list_index(py::handle index, long size);

// Fills the load-time objects of Refs (after the module's imports).
void prepare_refs(rt::Module& m);

// The tolerances of the core module, read from the module's namespace.
void tolerances(double& rel_tol, double& abs_tol);

// "<name>(x, y, z)" of the three values of `obj`, each read and then written
// as an f-string writes it (repr for floats) in turn, as Python text.
py::object triple_repr(const char* name, py::handle obj, const Triple& triple);
// The three values of `a` and `b` pairwise close within the tolerances, each
// pair read and converted in turn (False at the first pair that is not).
bool triples_close(py::handle a, py::handle b, const Triple& triple, double rel_tol, double abs_tol);

// ------------------------------------------------------------ arrays and transforms

py::object to_array(const core::Mat4& m);
// The matrix when `value` is a C-contiguous (4, 4) float64 array.
bool from_array(py::handle value, core::Mat4& m);
// Three doubles from a Vector, or from a tuple, list or 1-D array of exactly
// three plain numbers; false (no error) for anything else.
bool three_numbers(py::handle value, core::Vec3& out);

// The transform-matrix builders (also behind TransformableObject's methods).
py::object translation_matrix(py::handle direction);
py::object scaling_matrix(py::handle scaling_vector);
py::object rotation_matrix(double angle, py::handle direction, py::handle point);
py::object reflection_matrix(py::handle point, py::handle normal);
// obj._transformation := matrix . obj._transformation (a new array).
void pre_multiply(py::handle obj, py::handle matrix);

// uuid.uuid4().hex through the module's `uuid`.
py::object uuid4_hex();
// The class name of an object (its type's __name__).
py::object class_name(py::handle obj);

}  // namespace brivet::geometry
