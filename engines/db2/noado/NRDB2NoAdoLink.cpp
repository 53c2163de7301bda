// Built only when the ADO layer is absent from the build: every link fails to open.
#include "engines/db2/NRDB2Link.h"

namespace nrdb2 {

std::unique_ptr<Link> MakeAdoLink() { throw LinkError{u"The ADO layer is not part of this build.", 0}; }

}  // namespace nrdb2
