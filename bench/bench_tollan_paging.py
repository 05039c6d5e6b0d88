"""Reading 10,000 entities in pages of 100 from the loopback platform through the client's paged
root-entity reader, against a plain `requests` loop over the same pages.

Target: the client takes at most 1.2x the time of the plain loop (speed-up >= 0.83)."""
import json
import os
import pathlib
import sys

import requests
from harness import Case, compare

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests"))
from platform_server import PlatformServer, Reply  # noqa: E402

N = 10_000
PAGE = 100

CANDIDATE = """
_Context.api_local_cache.clear()
records = list(_iter_paginated_response(api._request_root_entities, workspace_id=1, entity_type_names=None,
                                        include_params=False, privileged=False))
assert len(records) == N
"""

BASELINE = """
records = []
for offset in range(0, N, PAGE):
    response = session.get(url, params={"properties": "false", "param_types": "false", "limit": PAGE,
                                        "offset": offset, "privileged": "false"},
                           headers=headers, timeout=10)
    if response.status_code != 200:
        raise RuntimeError(response.status_code)
    records.extend(response.json()["results"])
assert len(records) == N
"""


def main():
    from brivet.core import _Context
    from brivet.tollan import API, _iter_paginated_response

    entities = [{"id": i, "name": f"Beam {i}", "entity_type": 3, "entity_type_name": "Beam",
                 "created_at": "2024-05-01T10:00:00.000000Z"} for i in range(1, N + 1)]
    pages = {offset: json.dumps({"count": N, "results": entities[offset:offset + PAGE]}).encode()
             for offset in range(0, N, PAGE)}

    def page(request):
        return Reply(body=pages[int(request.query["offset"][0])], headers={"Content-Type": "application/json"})

    with PlatformServer() as server:
        server.route("GET", "/workspaces/1/entities/", handler=page)
        os.environ["BRIVET_API_ENDPOINT"] = server.url
        _Context.job_token = "bench-token"
        _Context.workspace_id = 1
        api = API()
        namespace = {
            "api": api, "_Context": _Context, "_iter_paginated_response": _iter_paginated_response,
            "session": requests.Session(), "url": server.url + "/workspaces/1/entities/",
            "headers": dict(api._headers), "N": N, "PAGE": PAGE,
        }
        compare("Paged entity read, 10,000 entities", "plain requests loop",
                [Case("100 pages of 100 entities", CANDIDATE, BASELINE)], namespace=namespace, number=3, repeat=5)


if __name__ == "__main__":
    main()
