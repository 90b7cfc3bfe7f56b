// The plane-geometry functions: stateless computations on plain doubles.
#pragma once
#include "core/geometry/sge_types.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_equations.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_relations.h"
#include "core/geometry/sge_tangents.h"
#include "core/geometry/sge_spline.h"
#include "core/geometry/sge_ellipse.h"
#include "core/geometry/sge_split.h"
#include "core/geometry/sge_inter.h"
#include "core/geometry/sge_relarc.h"
