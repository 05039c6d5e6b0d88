"""OBJ import of brivet.geometry.

A 1,000,000-triangle OBJ file (a 709 x 709 vertex grid, written to a temporary
folder) is imported by `_Mesh.from_obj`, against `trimesh.load` of the same
file (target: speed-up >= 2.0). Both read the file from disk. trimesh.load also
gives a mesh; the kit's import is timed alone and with its `_to_trimesh`."""
import os
import pathlib
import tempfile

from harness import Case, compare

from brivet.geometry import _Mesh


def write_grid_obj(path: pathlib.Path, side: int) -> int:
    """A side x side grid of vertices, two triangles per cell; returns the triangle count."""
    with open(path, "w") as out:
        out.write("# grid\no grid\n")
        out.write("".join(f"v {i * 0.01:.4f} {j * 0.01:.4f} {((i * 7 + j * 3) % 11) * 0.001:.4f}\n"
                          for i in range(side) for j in range(side)))
        out.write("vn 0 0 1\n")
        faces = []
        for i in range(side - 1):
            for j in range(side - 1):
                a = i * side + j + 1
                b, c, d = a + 1, a + side, a + side + 1
                faces.append(f"f {a}//1 {b}//1 {d}//1\nf {a}//1 {d}//1 {c}//1\n")
        out.write("".join(faces))
    return 2 * (side - 1) ** 2


def main():
    import trimesh

    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "grid.obj"
        triangles = write_grid_obj(path, 709)
        size = os.path.getsize(path) / 1e6
        mesh = _Mesh.from_obj(open(path))
        loaded = trimesh.load(path, process=False)
        assert len(mesh._faces) == len(loaded.faces) == triangles
        namespace = {"path": path, "_Mesh": _Mesh, "trimesh": trimesh}
        compare(f"OBJ import, {triangles:,} triangles ({size:.0f} MB)", "trimesh.load of the same file",
                [Case("_Mesh.from_obj(file)", "with open(path) as f: _Mesh.from_obj(f)", "trimesh.load(path)"),
                 Case("_Mesh.from_obj(file)._to_trimesh()", "with open(path) as f: _Mesh.from_obj(f)._to_trimesh()",
                      "trimesh.load(path)")],
                namespace=namespace, number=1, repeat=3)


if __name__ == "__main__":
    main()
