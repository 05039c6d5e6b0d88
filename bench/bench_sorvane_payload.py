"""Payload of a 2D settlement model with 200 layers and 5,000 points: the
model's serialisation (the numbering of points, curves, boundaries, pl-lines
and layers by equality included) against json.dumps of the payload it makes.

Target: the serialisation takes at most 3x the time of json.dumps (speed-up >= 0.33)."""
import json

from harness import Case, compare

from brivet.external.sorvane import CalculationModel, ConsolidationModel, Model2D

LAYERS = 200
POINTS_PER_BOUNDARY = 25


def build_model():
    model = Model2D(CalculationModel.NEN_KOPPEJAN, ConsolidationModel.TERZAGHI, [(0.0, -1.0), (100.0, -1.0)])
    step = 100.0 / (POINTS_PER_BOUNDARY - 1)
    phreatic = model.create_pl_line([model.create_point(0.0, 150.0), model.create_point(100.0, 150.0)],
                                    is_phreatic=True)
    for layer in range(LAYERS):
        level = float(layer)
        points = [model.create_point(i * step, level + (0.25 if i % 2 else 0.0)) for i in range(POINTS_PER_BOUNDARY)]
        model.create_layer(points, "Sand" if layer % 2 else "Peat", phreatic if layer == LAYERS - 1 else 99,
                           0 if layer == 0 else 99)
    return model


def setup():
    model = build_model()
    payload = model._serialize()
    assert len(payload["points"]) >= 5000 and len(payload["layers"]) == LAYERS
    return {"model": model, "payload": payload, "json": json}


CASES = [Case("Model2D._serialize vs json.dumps", "model._serialize()", "json.dumps(payload)", setup)]


def main():
    compare("2D settlement model payload", "json.dumps of the same payload", CASES, number=20)


if __name__ == "__main__":
    main()
