#pragma once

// Helpers that turn the schema table (EcfSchemaTable.h) into the classes of one schema.
// They read two macros that the schema's own header and source set before including
// EcfClasses.h or EcfClassDefinitions.h:
//   ECF_SCHEMA_COLUMN  31, 32, 34 or RFCE: which presence column applies;
//   ECF_ROOT           ECF or RFCE: the class prefix after TXML / IXML;
// and, for the definitions, ECF_SCHEMA_NAME, the module name as a string ("eCF31v10").
//
// The group-level helpers (ECF_GROUP_*) and the row-level helpers (ECF_ROW_*) are kept
// apart on purpose: a row is expanded inside the expansion of its group, and a macro
// is never expanded inside its own expansion.

#define ECF_STR(x) ECF_STR_I(x)
#define ECF_STR_I(x) #x

// Class and interface names: TXML + ECF|RFCE + path (the root's path is empty).
#define ECF_T(Path) ECF_NAME_I(TXML, ECF_ROOT, Path)
#define ECF_I(Path) ECF_NAME_I(IXML, ECF_ROOT, Path)
#define ECF_NAME_I(a, b, c) ECF_NAME_II(a, b, c)
#define ECF_NAME_II(a, b, c) a##b##c

// The presence mark of the current schema among the four columns.
#define ECF_SEL(a, b, c, d) ECF_SEL_I(ECF_SEL_, ECF_SCHEMA_COLUMN)(a, b, c, d)
#define ECF_SEL_I(p, col) ECF_SEL_II(p, col)
#define ECF_SEL_II(p, col) p##col
#define ECF_SEL_31(a, b, c, d) a
#define ECF_SEL_32(a, b, c, d) b
#define ECF_SEL_34(a, b, c, d) c
#define ECF_SEL_RFCE(a, b, c, d) d

// The rows macro of a group: ECF_ROWS + path.
#define ECF_ROWS_OF(Path) ECF_ROWS_OF_I(ECF_ROWS, Path)
#define ECF_ROWS_OF_I(a, b) ECF_ROWS_OF_II(a, b)
#define ECF_ROWS_OF_II(a, b) a##b

// Group level: ECF_GROUP_ON(mark, M, args...) calls M(args...) when the mark is x.
#define ECF_GROUP_ON(mark, M, ...) ECF_GROUP_CAT(ECF_GROUP_ON_, mark)(M, __VA_ARGS__)
#define ECF_GROUP_ON_x(M, ...) M(__VA_ARGS__)
#define ECF_GROUP_ON__(M, ...)
#define ECF_GROUP_CAT(a, b) ECF_GROUP_CAT_I(a, b)
#define ECF_GROUP_CAT_I(a, b) a##b

// Row level: ECF_ROW_ON(mark, M, args...) calls M(args...) when the mark is x.
#define ECF_ROW_ON(mark, M, ...) ECF_ROW_CAT(ECF_ROW_ON_, mark)(M, __VA_ARGS__)
#define ECF_ROW_ON_x(M, ...) M(__VA_ARGS__)
#define ECF_ROW_ON__(M, ...)
#define ECF_ROW_CAT(a, b) ECF_ROW_CAT_I(a, b)
#define ECF_ROW_CAT_I(a, b) a##b
