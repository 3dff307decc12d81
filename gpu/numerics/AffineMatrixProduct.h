#pragma once
// The product of an affine transform with a full 4 x 4 matrix (row-vector convention). Pure.
struct Matrix44;

// destination = a x b, a's fourth column taken as 0 (a is affine); all sixteen elements of the
// destination are written. The destination must not be a or b.
void MultiplyAffineMatrix(Matrix44* destination, const Matrix44& a, const Matrix44& b);
