#include "physics/ik/IkSolverRoleTables.h"

namespace {

constexpr int32_t N = -1;  // no role

}  // namespace

constinit const IkSolverRoleTable kIkSolverRoleTables[kIkSolverRoleTableCount] = {
    {{N, N, N, N, N, N}, {N, 0, N, N, N, N}, {0, 1}},
    {{3, 2, N, 0, 1, 4}, {N, 0, N, N, N, N}, {3, 4, 1, 0, 5, 1}},
    {{N, N, N, N, N, N}, {N, N, N, N, N, N}, {}},
    {{N, N, N, N, N, N}, {N, 0, N, N, N, N}, {0, 1}},
    {{N, N, N, N, N, N}, {N, 0, N, N, N, N}, {0, 1}},
    {{N, N, N, N, N, N}, {N, 0, N, N, N, N}, {0, 1}},
    {{N, N, 0, N, N, N}, {N, N, 0, N, N, N}, {2, 2}},
};
