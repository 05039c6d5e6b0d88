// The parameter codecs: encoding and decoding of parameter values.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(serialize_params)
BRIVET_FORM_NOT_YET(deserialize_params)
BRIVET_FORM_NOT_YET(deserialize_summary)

}  // namespace brivet::parametrization::body
