#pragma once
// The default contents of the two small buffers the application start-up creates: seven 32-byte
// vertex records (224 bytes) and 96 bytes of constants (four zeros, the identity matrix, the luma
// weights). Each buffer is written only when its write mapping is granted.
class GpuResource;

void FillDefaultStreamBuffers(GpuResource* vertexBuffer, GpuResource* constantBuffer);
