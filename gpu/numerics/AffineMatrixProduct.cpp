#include "gpu/numerics/AffineMatrixProduct.h"

#include "platform/core/Matrix44.h"

void MultiplyAffineMatrix(Matrix44* destination, const Matrix44& a, const Matrix44& b)
{
    float(*d)[4] = destination->m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            d[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + (i == 3 ? b.m[3][j] : 0.0f);
}
