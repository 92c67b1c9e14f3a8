/*
 * Holds the element tree of four related XML documents as macros that take other macros as
 * arguments, so that one table can produce several kinds of code. ECF_GROUPS walks the groups, and
 * for a node group the path is pasted onto ECF_ROWS to find the macro with its elements.
 * EcfClasses.h expands both levels into class declarations, and EcfClassDefinitions.h expands them
 * again into accessors and element arrays, once for each schema. A node or list row and the group
 * it points to must agree in their marks, or the generated code names a class that was never
 * declared.
 */
#pragma once

// The e-CF schemas 31, 32, 34 and RFCE, described once.
// EcfClasses.h turns this table into the node and collection classes of one schema.
//
// Presence marks, always in the column order 31, 32, 34, RFCE: x = the schema has the
// element (or group), _ = it has not.
//
// Groups:  ECF_GROUPS(NODE, LIST) lists every group class by its path below the root
// (the root's path is empty; a class is named TXMLECF / TXMLRFCE followed by the path):
//   NODE(Path, 31, 32, 34, RFCE)
//   LIST(Path, ItemTag, ItemKind, ItemPath, 31, 32, 34, RFCE)
//        ItemKind is node (items are groups of class ItemPath) or text (text items).
//
// Elements of a node group, in element order:  ECF_ROWS<Path>(E, P) with rows
//   E(P, Tag, Kind, ChildPath, 31, 32, 34, RFCE)
//        Kind is text, valuetext, integer, node or list; ChildPath names the class of
//        a node or list element and is empty otherwise. Tags are spelled and cased
//        exactly as written into the XML. An element whose kind differs between the
//        schemas has one row per kind, with complementary marks.

#define ECF_GROUPS(NODE, LIST)                                                                                  \
    NODE(, x, x, x, x)                                                                                          \
    NODE(_Encabezado, x, x, x, x)                                                                               \
    NODE(_Encabezado_IdDoc, x, x, x, x)                                                                         \
    LIST(_Encabezado_IdDoc_TablaFormasPago, FormaDePago, node, _Encabezado_IdDoc_TablaFormasPago_FormaDePago,   \
         x, x, _, x)                                                                                            \
    NODE(_Encabezado_IdDoc_TablaFormasPago_FormaDePago, x, x, _, x)                                             \
    NODE(_Encabezado_Emisor, x, x, x, x)                                                                        \
    LIST(_Encabezado_Emisor_TablaTelefonoEmisor, TelefonoEmisor, text, , x, x, x, _)                            \
    NODE(_Encabezado_Comprador, x, x, x, x)                                                                     \
    NODE(_Encabezado_InformacionesAdicionales, x, x, x, _)                                                      \
    NODE(_Encabezado_Transporte, x, x, x, _)                                                                    \
    NODE(_Encabezado_Totales, x, x, x, x)                                                                       \
    LIST(_Encabezado_Totales_ImpuestosAdicionales, ImpuestoAdicional, node,                                     \
         _Encabezado_Totales_ImpuestosAdicionales_ImpuestoAdicional, x, x, x, x)                                \
    NODE(_Encabezado_Totales_ImpuestosAdicionales_ImpuestoAdicional, x, x, x, x)                                \
    NODE(_Encabezado_OtraMoneda, x, x, x, _)                                                                    \
    LIST(_Encabezado_OtraMoneda_ImpuestosAdicionalesOtraMoneda, ImpuestoAdicionalOtraMoneda, node,              \
         _Encabezado_OtraMoneda_ImpuestosAdicionalesOtraMoneda_ImpuestoAdicionalOtraMoneda, x, x, x, _)         \
    NODE(_Encabezado_OtraMoneda_ImpuestosAdicionalesOtraMoneda_ImpuestoAdicionalOtraMoneda, x, x, x, _)         \
    LIST(_DetallesItems, Item, node, _DetallesItems_Item, x, x, x, _)                                           \
    NODE(_DetallesItems_Item, x, x, x, _)                                                                       \
    LIST(_DetallesItems_Item_TablaCodigosItem, CodigosItem, node, _DetallesItems_Item_TablaCodigosItem_CodigosItem, \
         x, x, x, _)                                                                                            \
    NODE(_DetallesItems_Item_TablaCodigosItem_CodigosItem, x, x, x, _)                                          \
    NODE(_DetallesItems_Item_Retencion, x, _, x, _)                                                             \
    NODE(_DetallesItems_Item_Mineria, _, x, x, _)                                                               \
    LIST(_DetallesItems_Item_TablaSubcantidad, SubcantidadItem, node,                                           \
         _DetallesItems_Item_TablaSubcantidad_SubcantidadItem, x, x, x, _)                                      \
    NODE(_DetallesItems_Item_TablaSubcantidad_SubcantidadItem, x, x, x, _)                                      \
    LIST(_DetallesItems_Item_TablaSubDescuento, SubDescuento, node, _DetallesItems_Item_TablaSubDescuento_SubDescuento, \
         x, x, x, _)                                                                                            \
    NODE(_DetallesItems_Item_TablaSubDescuento_SubDescuento, x, x, x, _)                                        \
    LIST(_DetallesItems_Item_TablaSubRecargo, SubRecargo, node, _DetallesItems_Item_TablaSubRecargo_SubRecargo, \
         x, x, x, _)                                                                                            \
    NODE(_DetallesItems_Item_TablaSubRecargo_SubRecargo, x, x, x, _)                                            \
    LIST(_DetallesItems_Item_TablaImpuestoAdicional, ImpuestoAdicional, node,                                   \
         _DetallesItems_Item_TablaImpuestoAdicional_ImpuestoAdicional, x, x, x, _)                              \
    NODE(_DetallesItems_Item_TablaImpuestoAdicional_ImpuestoAdicional, x, x, x, _)                              \
    NODE(_DetallesItems_Item_OtraMonedaDetalle, x, x, x, _)                                                     \
    LIST(_Subtotales, Subtotal, node, _Subtotales_Subtotal, x, x, x, _)                                         \
    NODE(_Subtotales_Subtotal, x, x, x, _)                                                                      \
    LIST(_DescuentosORecargos, DescuentoORecargo, node, _DescuentosORecargos_DescuentoORecargo, x, x, x, _)     \
    NODE(_DescuentosORecargos_DescuentoORecargo, x, x, x, _)                                                    \
    LIST(_Paginacion, Pagina, node, _Paginacion_Pagina, x, x, x, _)                                             \
    NODE(_Paginacion_Pagina, x, x, x, _)                                                                        \
    NODE(_Paginacion_Pagina_SubtotalImpuestoAdicional, x, x, x, _)                                              \
    NODE(_InformacionReferencia, x, x, x, _)

// ---- Root: ECF (31, 32, 34) / RFCE ---------------------------------------------------------------------
#define ECF_ROWS(E, P)                                                                \
    E(P, Encabezado, node, _Encabezado, x, x, x, x)                                   \
    E(P, DetallesItems, list, _DetallesItems, x, x, x, _)                             \
    E(P, Subtotales, list, _Subtotales, x, x, x, _)                                   \
    E(P, DescuentosORecargos, list, _DescuentosORecargos, x, x, x, _)                 \
    E(P, Paginacion, list, _Paginacion, x, x, x, _)                                   \
    E(P, InformacionReferencia, node, _InformacionReferencia, x, x, x, _)             \
    E(P, FechaHoraFirma, text, , x, x, x, _)

// ---- Encabezado ----------------------------------------------------------------------------------------
#define ECF_ROWS_Encabezado(E, P)                                                     \
    E(P, Version, text, , x, x, x, x)                                                 \
    E(P, IdDoc, node, _Encabezado_IdDoc, x, x, x, x)                                  \
    E(P, Emisor, node, _Encabezado_Emisor, x, x, x, x)                                \
    E(P, Comprador, node, _Encabezado_Comprador, x, x, x, x)                          \
    E(P, InformacionesAdicionales, node, _Encabezado_InformacionesAdicionales, x, x, x, _) \
    E(P, Transporte, node, _Encabezado_Transporte, x, x, x, _)                        \
    E(P, Totales, node, _Encabezado_Totales, x, x, x, x)                              \
    E(P, OtraMoneda, node, _Encabezado_OtraMoneda, x, x, x, _)                        \
    E(P, CodigoSeguridadeCF, text, , _, _, _, x)

// ---- IdDoc and forms of payment ------------------------------------------------------------------------
#define ECF_ROWS_Encabezado_IdDoc(E, P)                                               \
    E(P, TipoeCF, integer, , x, x, x, x)                                              \
    E(P, eNCF, text, , x, x, x, x)                                                    \
    E(P, IndicadorNotaCredito, integer, , _, _, x, _)                                 \
    E(P, FechaVencimientoSecuencia, text, , x, _, _, _)                               \
    E(P, IndicadorEnvioDiferido, integer, , x, x, x, _)                               \
    E(P, IndicadorMontoGravado, integer, , x, x, x, _)                                \
    E(P, IndicadorServicioTodoIncluido, integer, , _, x, x, _)                        \
    E(P, TipoIngresos, valuetext, , x, x, x, x)                                       \
    E(P, TipoPago, integer, , x, x, x, x)                                             \
    E(P, FechaLimitePago, text, , x, x, x, _)                                         \
    E(P, TerminoPago, text, , x, x, _, _)                                             \
    E(P, TablaFormasPago, list, _Encabezado_IdDoc_TablaFormasPago, x, x, _, x)        \
    E(P, TipoCuentaPago, text, , x, x, _, _)                                          \
    E(P, NumeroCuentaPago, text, , x, x, _, _)                                        \
    E(P, BancoPago, text, , x, x, _, _)                                               \
    E(P, FechaDesde, text, , x, x, x, _)                                              \
    E(P, FechaHasta, text, , x, x, x, _)                                              \
    E(P, TotalPaginas, integer, , x, x, x, _)

// One payment entry of the list TablaFormasPago, reached from IdDoc through Get_TablaFormasPago()
// and then Add(), Insert(Index) or Get_Item(Index). The macro name has to repeat the group's path
// to the letter, since ECF_ROWS_OF builds it by pasting; a path without a matching macro stops the
// build. FormaPago travels as qint32, while MontoPago is text, so the caller decides how the
// amount is formatted. Schema 34 has neither the list nor this group, and all three places that
// say so, the row in IdDoc, the two group entries and the rows here, carry the same mark.
#define ECF_ROWS_Encabezado_IdDoc_TablaFormasPago_FormaDePago(E, P)                   \
    E(P, FormaPago, integer, , x, x, _, x)                                            \
    E(P, MontoPago, text, , x, x, _, x)

// ---- Emisor and Comprador ------------------------------------------------------------------------------
#define ECF_ROWS_Encabezado_Emisor(E, P)                                              \
    E(P, RNCEmisor, text, , x, x, x, _)                                               \
    E(P, RNCEmisor, valuetext, , _, _, _, x)                                          \
    E(P, RazonSocialEmisor, text, , x, x, x, x)                                       \
    E(P, NombreComercial, text, , x, x, x, _)                                         \
    E(P, Sucursal, text, , x, x, x, _)                                                \
    E(P, DireccionEmisor, text, , x, x, x, _)                                         \
    E(P, Municipio, valuetext, , x, x, x, _)                                          \
    E(P, Provincia, valuetext, , x, x, x, _)                                          \
    E(P, TablaTelefonoEmisor, list, _Encabezado_Emisor_TablaTelefonoEmisor, x, x, x, _) \
    E(P, CorreoEmisor, text, , x, x, x, _)                                            \
    E(P, WebSite, text, , x, x, x, _)                                                 \
    E(P, ActividadEconomica, text, , x, x, x, _)                                      \
    E(P, CodigoVendedor, text, , x, x, x, _)                                          \
    E(P, NumeroFacturaInterna, text, , x, x, x, _)                                    \
    E(P, NumeroPedidoInterno, valuetext, , x, x, x, _)                                \
    E(P, ZonaVenta, text, , x, x, x, _)                                               \
    E(P, RutaVenta, text, , x, x, x, _)                                               \
    E(P, InformacionAdicionalEmisor, text, , x, x, x, _)                              \
    E(P, FechaEmision, text, , x, x, x, x)

// RNCComprador takes two rows because its kind depends on the schema: text for 31, 32 and 34,
// valuetext for RFCE. The marks have to complement each other. An x in the same column of both
// rows would define Get_RNCComprador twice, and a _ in both would remove it from that schema. Only
// the reading function differs, textOf against valueTextOf; the setter is the same. After
// selection, schema 31 keeps 16 of the 18 rows, since it also lacks IdentificadorExtranjero,
// schemas 32 and 34 keep 17, and RFCE keeps three: RNCComprador, IdentificadorExtranjero and
// RazonSocialComprador.
#define ECF_ROWS_Encabezado_Comprador(E, P)                                           \
    E(P, RNCComprador, text, , x, x, x, _)                                            \
    E(P, RNCComprador, valuetext, , _, _, _, x)                                       \
    E(P, IdentificadorExtranjero, text, , _, x, x, x)                                 \
    E(P, RazonSocialComprador, text, , x, x, x, x)                                    \
    E(P, ContactoComprador, text, , x, x, x, _)                                       \
    E(P, CorreoComprador, text, , x, x, x, _)                                         \
    E(P, DireccionComprador, text, , x, x, x, _)                                      \
    E(P, MunicipioComprador, valuetext, , x, x, x, _)                                 \
    E(P, ProvinciaComprador, valuetext, , x, x, x, _)                                 \
    E(P, FechaEntrega, text, , x, x, x, _)                                            \
    E(P, ContactoEntrega, text, , x, x, x, _)                                         \
    E(P, DireccionEntrega, text, , x, x, x, _)                                        \
    E(P, TelefonoAdicional, text, , x, x, x, _)                                       \
    E(P, FechaOrdenCompra, text, , x, x, x, _)                                        \
    E(P, NumeroOrdenCompra, text, , x, x, x, _)                                       \
    E(P, CodigoInternoComprador, text, , x, x, x, _)                                  \
    E(P, ResponsablePago, text, , x, x, x, _)                                         \
    E(P, InformacionAdicionalComprador, text, , x, x, x, _)

// ---- InformacionesAdicionales and Transporte -----------------------------------------------------------
#define ECF_ROWS_Encabezado_InformacionesAdicionales(E, P)                            \
    E(P, FechaEmbarque, text, , x, x, x, _)                                           \
    E(P, NumeroEmbarque, text, , x, x, x, _)                                          \
    E(P, NumeroContenedor, text, , x, x, x, _)                                        \
    E(P, NumeroReferencia, valuetext, , x, x, x, _)                                   \
    E(P, PesoBruto, text, , x, x, x, _)                                               \
    E(P, PesoNeto, text, , x, x, x, _)                                                \
    E(P, UnidadPesoBruto, text, , x, x, x, _)                                         \
    E(P, UnidadPesoNeto, text, , x, x, x, _)                                          \
    E(P, CantidadBulto, text, , x, x, x, _)                                           \
    E(P, UnidadBulto, text, , x, x, x, _)                                             \
    E(P, VolumenBulto, text, , x, x, x, _)                                            \
    E(P, UnidadVolumen, text, , x, x, x, _)

// DocumentoTransporte is the one integer among seven elements, so its accessors use qint32: a
// number such as 00123 can only be handed over as 123, and nothing above 2147483647 fits. The
// other six, NumeroAlbaran included despite its name, are text and take letters and leading zeros
// as given. Changing a kind here changes the signature of both accessors, so callers of
// Get_DocumentoTransporte and Set_DocumentoTransporte would have to follow. RFCE has no transport
// group, and the Transporte row in ECF_ROWS_Encabezado is marked the same way, so no getter is
// left pointing at a missing class.
#define ECF_ROWS_Encabezado_Transporte(E, P)                                          \
    E(P, Conductor, text, , x, x, x, _)                                               \
    E(P, DocumentoTransporte, integer, , x, x, x, _)                                  \
    E(P, Ficha, text, , x, x, x, _)                                                   \
    E(P, Placa, text, , x, x, x, _)                                                   \
    E(P, RutaTransporte, text, , x, x, x, _)                                          \
    E(P, ZonaTransporte, text, , x, x, x, _)                                          \
    E(P, NumeroAlbaran, text, , x, x, x, _)

// ---- Totales and additional taxes ----------------------------------------------------------------------
#define ECF_ROWS_Encabezado_Totales(E, P)                                             \
    E(P, MontoGravadoTotal, text, , x, x, x, x)                                       \
    E(P, MontoGravadoI1, text, , x, x, x, x)                                          \
    E(P, MontoGravadoI2, text, , x, x, x, x)                                          \
    E(P, MontoGravadoI3, text, , x, x, x, x)                                          \
    E(P, MontoExento, text, , x, x, x, x)                                             \
    E(P, ITBIS1, integer, , x, x, x, _)                                               \
    E(P, ITBIS2, integer, , x, x, x, _)                                               \
    E(P, ITBIS3, integer, , x, x, x, _)                                               \
    E(P, TotalITBIS, text, , x, x, x, x)                                              \
    E(P, TotalITBIS1, text, , x, x, x, x)                                             \
    E(P, TotalITBIS2, text, , x, x, x, x)                                             \
    E(P, TotalITBIS3, text, , x, x, x, x)                                             \
    E(P, MontoImpuestoAdicional, text, , x, x, x, x)                                  \
    E(P, ImpuestosAdicionales, list, _Encabezado_Totales_ImpuestosAdicionales, x, x, x, x) \
    E(P, MontoTotal, text, , x, x, x, x)                                              \
    E(P, MontoNoFacturable, text, , x, x, x, x)                                       \
    E(P, MontoPeriodo, text, , x, x, x, x)                                            \
    E(P, SaldoAnterior, text, , x, x, x, _)                                           \
    E(P, MontoAvancePago, text, , x, x, x, _)                                         \
    E(P, ValorPagar, text, , x, x, x, _)                                              \
    E(P, TotalITBISRetenido, text, , x, _, x, _)                                      \
    E(P, TotalISRRetencion, text, , x, _, x, _)                                       \
    E(P, TotalITBISPercepcion, text, , x, _, x, _)                                    \
    E(P, TotalISRPercepcion, text, , x, _, x, _)

// One tax entry of the document totals, present in all four schemas but not with the same content:
// RFCE leaves out TasaImpuestoAdicional, so its class has four getter and setter pairs where the
// ECF classes have five. Code written for both kinds of document therefore cannot set the rate on
// an RFCE entry; it would not compile. The item tag ImpuestoAdicional is used again below the item
// lines, in TablaImpuestoAdicional, where an entry holds just TipoImpuesto. The full path in the
// class name keeps the two apart, so a row added here does not reach the entries of the item
// lines.
#define ECF_ROWS_Encabezado_Totales_ImpuestosAdicionales_ImpuestoAdicional(E, P)      \
    E(P, TipoImpuesto, text, , x, x, x, x)                                            \
    E(P, TasaImpuestoAdicional, text, , x, x, x, _)                                   \
    E(P, MontoImpuestoSelectivoConsumoEspecifico, text, , x, x, x, x)                 \
    E(P, MontoImpuestoSelectivoConsumoAdvalorem, text, , x, x, x, x)                  \
    E(P, OtrosImpuestosAdicionales, text, , x, x, x, x)

// ---- OtraMoneda ----------------------------------------------------------------------------------------
#define ECF_ROWS_Encabezado_OtraMoneda(E, P)                                          \
    E(P, TipoMoneda, text, , x, x, x, _)                                              \
    E(P, TipoCambio, text, , x, x, x, _)                                              \
    E(P, MontoGravadoTotalOtraMoneda, text, , x, x, x, _)                             \
    E(P, MontoGravado1OtraMoneda, text, , x, x, x, _)                                 \
    E(P, MontoGravado2OtraMoneda, text, , x, x, x, _)                                 \
    E(P, MontoGravado3OtraMoneda, text, , x, x, x, _)                                 \
    E(P, MontoExentoOtraMoneda, text, , x, x, x, _)                                   \
    E(P, TotalITBISOtraMoneda, text, , x, x, x, _)                                    \
    E(P, TotalITBIS1OtraMoneda, text, , x, x, x, _)                                   \
    E(P, TotalITBIS2OtraMoneda, text, , x, x, x, _)                                   \
    E(P, TotalITBIS3OtraMoneda, text, , x, x, x, _)                                   \
    E(P, MontoImpuestoAdicionalOtraMoneda, text, , x, x, x, _)                        \
    E(P, ImpuestosAdicionalesOtraMoneda, list, _Encabezado_OtraMoneda_ImpuestosAdicionalesOtraMoneda, x, x, x, _) \
    E(P, MontoTotalOtraMoneda, text, , x, x, x, _)

// Repeats the five elements of the tax entry in Totales for amounts in the other currency, each
// tag with the suffix OtraMoneda. They need rows of their own because the tag is also the method
// name: TasaImpuestoAdicional gives Get_TasaImpuestoAdicional, and this group gives
// Get_TasaImpuestoAdicionalOtraMoneda. An entry is reached through Get_Encabezado(),
// Get_OtraMoneda(), Get_ImpuestosAdicionalesOtraMoneda() and then Add(). Unlike the group in
// Totales, this one is absent from RFCE as a whole, together with its list and the parent
// OtraMoneda. A tax added to one list is not carried into the other by anything in this table.
#define ECF_ROWS_Encabezado_OtraMoneda_ImpuestosAdicionalesOtraMoneda_ImpuestoAdicionalOtraMoneda(E, P) \
    E(P, TipoImpuestoOtraMoneda, text, , x, x, x, _)                                  \
    E(P, TasaImpuestoAdicionalOtraMoneda, text, , x, x, x, _)                         \
    E(P, MontoImpuestoSelectivoConsumoEspecificoOtraMoneda, text, , x, x, x, _)       \
    E(P, MontoImpuestoSelectivoConsumoAdvaloremOtraMoneda, text, , x, x, x, _)        \
    E(P, OtrosImpuestosAdicionalesOtraMoneda, text, , x, x, x, _)

// ---- Item lines ----------------------------------------------------------------------------------------
#define ECF_ROWS_DetallesItems_Item(E, P)                                             \
    E(P, NumeroLinea, integer, , x, x, x, _)                                          \
    E(P, TablaCodigosItem, list, _DetallesItems_Item_TablaCodigosItem, x, x, x, _)    \
    E(P, IndicadorFacturacion, integer, , x, x, x, _)                                 \
    E(P, Retencion, node, _DetallesItems_Item_Retencion, x, _, x, _)                  \
    E(P, NombreItem, text, , x, x, x, _)                                              \
    E(P, IndicadorBienoServicio, integer, , x, x, x, _)                               \
    E(P, DescripcionItem, text, , x, x, x, _)                                         \
    E(P, CantidadItem, text, , x, x, x, _)                                            \
    E(P, UnidadMedida, text, , x, x, x, _)                                            \
    E(P, CantidadReferencia, text, , x, x, x, _)                                      \
    E(P, UnidadReferencia, text, , x, x, x, _)                                        \
    E(P, TablaSubcantidad, list, _DetallesItems_Item_TablaSubcantidad, x, x, x, _)    \
    E(P, GradosAlcohol, text, , x, x, x, _)                                           \
    E(P, PrecioUnitarioReferencia, text, , x, x, x, _)                                \
    E(P, FechaElaboracion, text, , x, x, x, _)                                        \
    E(P, FechaVencimientoItem, text, , x, x, x, _)                                    \
    E(P, Mineria, node, _DetallesItems_Item_Mineria, _, x, x, _)                      \
    E(P, PrecioUnitarioItem, text, , x, x, x, _)                                      \
    E(P, DescuentoMonto, text, , x, x, x, _)                                          \
    E(P, TablaSubDescuento, list, _DetallesItems_Item_TablaSubDescuento, x, x, x, _)  \
    E(P, RecargoMonto, text, , x, x, x, _)                                            \
    E(P, TablaSubRecargo, list, _DetallesItems_Item_TablaSubRecargo, x, x, x, _)      \
    E(P, TablaImpuestoAdicional, list, _DetallesItems_Item_TablaImpuestoAdicional, x, x, x, _) \
    E(P, OtraMonedaDetalle, node, _DetallesItems_Item_OtraMonedaDetalle, x, x, x, _)  \
    E(P, MontoItem, text, , x, x, x, _)

// ---- Item codes, withholding and mining ----------------------------------------------------------------
#define ECF_ROWS_DetallesItems_Item_TablaCodigosItem_CodigosItem(E, P)                \
    E(P, TipoCodigo, text, , x, x, x, _)                                              \
    E(P, CodigoItem, text, , x, x, x, _)

// Present in schemas 31 and 34 only. The same pattern x, _, x, _ appears in three places that have
// to change together: the group entry in ECF_GROUPS, the Retencion row of the item line, and these
// rows. Setting just the item's row to x for 32 would make Get_Retencion return an interface that
// schema never declares, while setting just the group would produce a class that no getter leads
// to. The totals of ECF_ROWS_Encabezado_Totales from TotalITBISRetenido to TotalISRPercepcion
// follow the pattern too, so schema 32 offers neither the line amounts nor their document totals.
#define ECF_ROWS_DetallesItems_Item_Retencion(E, P)                                   \
    E(P, IndicadorAgenteRetencionoPercepcion, integer, , x, _, x, _)                  \
    E(P, MontoITBISRetenido, text, , x, _, x, _)                                      \
    E(P, MontoISRRetenido, text, , x, _, x, _)

// Present in schemas 32 and 34 only, so an item line has Retencion alone in 31, Mineria alone in
// 32 and both in 34. In ECF_GROUPS this group stands right after Retencion, but that order only
// decides where the class is generated. The element's place in the item line comes from
// ECF_ROWS_DetallesItems_Item, which puts Mineria between FechaVencimientoItem and
// PrecioUnitarioItem, well away from Retencion. The two weights are text and keep the decimals the
// caller writes; TipoAfiliacion and Liquidacion are integers and take whole numbers only.
#define ECF_ROWS_DetallesItems_Item_Mineria(E, P)                                     \
    E(P, PesoNetoKilogramo, text, , _, x, x, _)                                       \
    E(P, PesoNetoMineria, text, , _, x, x, _)                                         \
    E(P, TipoAfiliacion, integer, , _, x, x, _)                                       \
    E(P, Liquidacion, integer, , _, x, x, _)

// ---- Item sub-quantities, sub-discounts and sub-surcharges ---------------------------------------------
#define ECF_ROWS_DetallesItems_Item_TablaSubcantidad_SubcantidadItem(E, P)            \
    E(P, Subcantidad, text, , x, x, x, _)                                             \
    E(P, CodigoSubcantidad, text, , x, x, x, _)

// One partial discount of an item line. A line with two of them holds two SubDescuento entries
// under its single TablaSubDescuento, each appended with Add(). Percentage and amount are
// independent text elements: nothing in the table derives MontoSubDescuento from
// SubDescuentoPorcentaje, or adds the entries up into the line's DescuentoMonto, so whoever fills
// the document has to keep these values consistent. In the item line DescuentoMonto comes directly
// before the list, and the surcharges follow in the same arrangement. The rows apply to 31, 32 and
// 34; RFCE has no item lines and thus none of the lists below them.
#define ECF_ROWS_DetallesItems_Item_TablaSubDescuento_SubDescuento(E, P)              \
    E(P, TipoSubDescuento, text, , x, x, x, _)                                        \
    E(P, SubDescuentoPorcentaje, text, , x, x, x, _)                                  \
    E(P, MontoSubDescuento, text, , x, x, x, _)

// Has the same shape as the partial discount, three text elements, but cannot share its rows,
// because each row fixes the tag that is written. The row for SubRecargoPorcentaje, for example,
// becomes Get_SubRecargoPorcentaje and Set_SubRecargoPorcentaje, both working on the tag
// "SubRecargoPorcentaje", plus one Text entry in the element array with no child class. The two
// groups are therefore separate C++ types, and code that handles discounts and surcharges alike
// needs a template or two branches. A change to the structure of one has to be made in the other
// by hand if they are to stay parallel.
#define ECF_ROWS_DetallesItems_Item_TablaSubRecargo_SubRecargo(E, P)                  \
    E(P, TipoSubRecargo, text, , x, x, x, _)                                          \
    E(P, SubRecargoPorcentaje, text, , x, x, x, _)                                    \
    E(P, MontoSubRecargo, text, , x, x, x, _)

// ---- Item additional taxes and amounts in another currency ---------------------------------------------
#define ECF_ROWS_DetallesItems_Item_TablaImpuestoAdicional_ImpuestoAdicional(E, P)    \
    E(P, TipoImpuesto, text, , x, x, x, _)

// The amounts of an item line in the other currency. This is a node and not a list, so a line
// reaches a single group through Get_OtraMonedaDetalle() and there is no Add(). The group names
// neither a currency nor a rate; the elements TipoMoneda and TipoCambio exist once for the
// document, in _Encabezado_OtraMoneda. In the item line it stands after the tax list and directly
// before MontoItem. Its four values are text and separate from PrecioUnitarioItem, DescuentoMonto,
// RecargoMonto and MontoItem, so setting one of those leaves the matching element here as it was.
#define ECF_ROWS_DetallesItems_Item_OtraMonedaDetalle(E, P)                           \
    E(P, PrecioOtraMoneda, text, , x, x, x, _)                                        \
    E(P, DescuentoOtraMoneda, text, , x, x, x, _)                                     \
    E(P, RecargoOtraMoneda, text, , x, x, x, _)                                       \
    E(P, MontoItemOtraMoneda, text, , x, x, x, _)

// ---- Subtotals and document discounts or surcharges ----------------------------------------------------
#define ECF_ROWS_Subtotales_Subtotal(E, P)                                            \
    E(P, NumeroSubTotal, integer, , x, x, x, _)                                       \
    E(P, DescripcionSubtotal, text, , x, x, x, _)                                     \
    E(P, Orden, integer, , x, x, x, _)                                                \
    E(P, SubTotalMontoGravadoTotal, text, , x, x, x, _)                               \
    E(P, SubTotalMontoGravadoI1, text, , x, x, x, _)                                  \
    E(P, SubTotalMontoGravadoI2, text, , x, x, x, _)                                  \
    E(P, SubTotalMontoGravadoI3, text, , x, x, x, _)                                  \
    E(P, SubTotaITBIS, text, , x, x, x, _)                                            \
    E(P, SubTotaITBIS1, text, , x, x, x, _)                                           \
    E(P, SubTotaITBIS2, text, , x, x, x, _)                                           \
    E(P, SubTotaITBIS3, text, , x, x, x, _)                                           \
    E(P, SubTotalImpuestoAdicional, text, , x, x, x, _)                               \
    E(P, SubTotalExento, text, , x, x, x, _)                                          \
    E(P, MontoSubTotal, text, , x, x, x, _)                                           \
    E(P, Lineas, integer, , x, x, x, _)

// A discount or surcharge on the document as a whole, kept in a list directly below the root and
// apart from the SubDescuento and SubRecargo entries of the item lines. Its NumeroLinea belongs to
// this group's own class, TXMLECF_DescuentosORecargos_DescuentoORecargo, and shares only its name
// with the NumeroLinea of an item. The capitals differ between levels: the group writes
// DescuentoORecargo, while tags such as ValorDescuentooRecargo have a small o in the middle. XML
// names are case-sensitive, so evening this out would produce different elements. Three of the
// nine rows are integers, namely NumeroLinea and the two whose names begin with Indicador.
#define ECF_ROWS_DescuentosORecargos_DescuentoORecargo(E, P)                          \
    E(P, NumeroLinea, integer, , x, x, x, _)                                          \
    E(P, TipoAjuste, text, , x, x, x, _)                                              \
    E(P, IndicadorNorma1007, integer, , x, x, x, _)                                   \
    E(P, DescripcionDescuentooRecargo, text, , x, x, x, _)                            \
    E(P, TipoValor, text, , x, x, x, _)                                               \
    E(P, ValorDescuentooRecargo, text, , x, x, x, _)                                  \
    E(P, MontoDescuentooRecargo, text, , x, x, x, _)                                  \
    E(P, MontoDescuentooRecargoOtraMoneda, text, , x, x, x, _)                        \
    E(P, IndicadorFacturacionDescuentooRecargo, integer, , x, x, x, _)

// ---- Pagination and reference information --------------------------------------------------------------
#define ECF_ROWS_Paginacion_Pagina(E, P)                                              \
    E(P, PaginaNo, integer, , x, x, x, _)                                             \
    E(P, NoLineaDesde, integer, , x, x, x, _)                                         \
    E(P, NoLineaHasta, integer, , x, x, x, _)                                         \
    E(P, SubtotalMontoGravadoPagina, text, , x, x, x, _)                              \
    E(P, SubtotalMontoGravado1Pagina, text, , x, x, x, _)                             \
    E(P, SubtotalMontoGravado2Pagina, text, , x, x, x, _)                             \
    E(P, SubtotalMontoGravado3Pagina, text, , x, x, x, _)                             \
    E(P, SubtotalExentoPagina, text, , x, x, x, _)                                    \
    E(P, SubtotalItbisPagina, text, , x, x, x, _)                                     \
    E(P, SubtotalItbis1Pagina, text, , x, x, x, _)                                    \
    E(P, SubtotalItbis2Pagina, text, , x, x, x, _)                                    \
    E(P, SubtotalItbis3Pagina, text, , x, x, x, _)                                    \
    E(P, SubtotalImpuestoAdicionalPagina, text, , x, x, x, _)                         \
    E(P, SubtotalImpuestoAdicional, node, _Paginacion_Pagina_SubtotalImpuestoAdicional, x, x, x, _) \
    E(P, MontoSubtotalPagina, text, , x, x, x, _)                                     \
    E(P, SubtotalMontoNoFacturablePagina, text, , x, x, x, _)

// A child node of each Pagina entry, reached through Get_SubtotalImpuestoAdicional(). The row just
// before it in ECF_ROWS_Paginacion_Pagina has almost the same name,
// SubtotalImpuestoAdicionalPagina, but is a plain text element with a setter; mixing them up shows
// at compile time, since one getter returns QString and the other an interface. Although the
// additional taxes are lists in Totales and in the item lines, here they form one node with two
// text elements, so a page has a single group and no separate entry per tax. Both rows carry the
// marks of the group, present in 31, 32 and 34.
#define ECF_ROWS_Paginacion_Pagina_SubtotalImpuestoAdicional(E, P)                    \
    E(P, SubtotalImpuestoSelectivoConsumoEspecificoPagina, text, , x, x, x, _)        \
    E(P, SubtotalOtrosImpuesto, text, , x, x, x, _)

// RazonModificacion exists in schema 34 only, so the class has five accessor pairs there and four
// in 31 and 32, where a call to Set_RazonModificacion does not compile. An x says that the schema
// knows an element, not that a document must contain it; the table records no mandatory elements,
// so a check for a missing NCFModificado has to be made elsewhere. CodigoModificacion is an
// integer and the remaining elements are text, the date FechaNCFModificado included, which is
// passed on in whatever format the caller supplies. At the root this group comes after Paginacion
// and before FechaHoraFirma.
#define ECF_ROWS_InformacionReferencia(E, P)                                          \
    E(P, NCFModificado, text, , x, x, x, _)                                           \
    E(P, RNCOtroContribuyente, text, , x, x, x, _)                                    \
    E(P, FechaNCFModificado, text, , x, x, x, _)                                      \
    E(P, CodigoModificacion, integer, , x, x, x, _)                                   \
    E(P, RazonModificacion, text, , _, _, x, _)
