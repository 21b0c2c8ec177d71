// Interpolants of one primitive from its vertices.
#include <cmath>

#include "platform/d3d8/raster_internal.h"

namespace d3d8raster::detail {

void BuildInterp(const Pipeline& p, const Vertex* const v[3], const PlaneBasis& basis,
                 const Vertex& flatVertex, Interp* in) {
  in->x0 = basis.x0;
  in->y0 = basis.y0;
  const double r[3] = {Rhw(*v[0]), Rhw(*v[1]), Rhw(*v[2])};
  in->perspective = !(r[0] == r[1] && r[1] == r[2]);
  // Under perspective the planes carry attribute x rhw, divided back per pixel by q.
  const double m[3] = {in->perspective ? r[0] : 1.0, in->perspective ? r[1] : 1.0,
                       in->perspective ? r[2] : 1.0};
  auto plane = [&](double f0, double f1, double f2) {
    return MakePlane(basis, f0 * m[0], f1 * m[1], f2 * m[2]);
  };
  in->q = MakePlane(basis, r[0], r[1], r[2]);
  if (p.depthTest)
    in->z = MakePlane(basis, v[0]->z, v[1]->z, v[2]->z);  // read by the depth test alone
  in->flat = p.shadeMode == D3DSHADE_FLAT;
  // Planes nothing reads are left unset: specular colours unless a stage or the specular add
  // reads them, texture coordinate sets the vertices do not carry (stages that name one read
  // (0, 0) without a plane).
  for (int c = 0; c < 4; ++c) {
    in->flatDiffuse[c] = flatVertex.diffuse[c];
    in->flatSpecular[c] = flatVertex.specular[c];
    in->diffuse[c] = plane(v[0]->diffuse[c], v[1]->diffuse[c], v[2]->diffuse[c]);
    if (p.readsSpecular)
      in->specular[c] = plane(v[0]->specular[c], v[1]->specular[c], v[2]->specular[c]);
  }
  if (p.fog) in->fog = plane(v[0]->specular[kA], v[1]->specular[kA], v[2]->specular[kA]);
  for (int t = 0; t < p.texCount; ++t)
    for (int k = 0; k < p.texComponents; ++k)
      in->tex[t][k] = plane(v[0]->tex[t][k], v[1]->tex[t][k], v[2]->tex[t][k]);
  ChooseFilters(p, in);
  PlanPrimitive(p, in);
}

}  // namespace d3d8raster::detail
