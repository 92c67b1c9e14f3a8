#!/usr/bin/env python3
"""Generates src/schema/BaseSchemaTables.inc from the table index.

Usage: scripts/gen-schema.py [path/to/schema-index.md]

The index lists every table with its columns, the types where they are known,
and K for key columns. Types that the index leaves open are inferred from the
column's name and from how the programs use it (see infer_type). Keys and
indexes that the index cannot express are in KEYS and INDEXES below.
The output is committed, so building needs no Python.
"""
import collections
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEFAULT_INDEX = os.path.join(ROOT, '..', 'shared', 'schema-index.md')
OUTPUT = os.path.join(ROOT, 'src', 'schema', 'BaseSchemaTables.inc')

# Names in the index that are views (created by BaseViews()) or not tables at all.
VIEW_PREFIXES = ('view', 'vw')
NOT_TABLES = {'table'}

CODE_SIZE = 20

# Document numbers and line numbers: integers in every table, so that joins
# between documents compare like with like.
INTEGER_NAMES = {
    'fac_codigo', 'cot_codigo', 'dev_codigo', 'prf_codigo', 'cxc_codigo', 'cxc_codigo_referencia',
    'dec_codigo', 'tri_codigo', 'con_numero', 'trs_numero', 'numero', 'numero_transaccion',
    'fac_codigo_referencia', 'fac_numero', 'numero_factura', 'ncl_codigo',
    'rcl_codigo', 'tra_codigo', 'fac_ncf_secuencia', 'tdo_secuencia', 'secuencia', 'chk_numero',
    'bat_numero', 'cta_dpt_numero', 'item', 'facturaid', 'codigo_accion', 'status_notaid',
    'usuarioid', 'idmensaje', 'id_grupo_opciones', 'indicador_imagen',
}

# Names the index lists that are not columns of the table (a grid's name for a view column).
SKIP_COLUMNS = {'nota_cliente.descripcion_status_nota'}

# Types decided by hand, by column name or table.column, where the name misleads.
COLUMN_TYPES = {
    'ncf_secuencia': ('Text', 20, 0),          # last number issued, zero-padded text
    'cia_ncf_tiposecuencia': ('Text', 1, 0),   # 'D' per document type, else per class
    'par_costo_utilizado': ('Text', 1, 0),     # 'U' last, 'P' average, else standard
    'usr_password': ('Text', 255, 0),
    'timbre': ('Memo', 0, 0),
    'ecf_estados.fecha_firma': ('Text', 30, 0),  # as the e-CF writes it: dd-mm-yyyy hh:mm:ss
    'ecf_estados.url_imagen_qr': ('Text', 1000, 0),  # the stamp URL with every value percent-encoded
    'ecf_estados.ncf_anulados': ('Text', 1000, 0),   # e-NCFs given up, separated by "/"
    'signature': ('Memo', 0, 0),
    'loc_logo': ('Text', 255, 0),
    'rutafacturacionecf_250': ('Text', 255, 0),
    'usr_descuento_venta': ('Decimal', 18, 4),
    'fac_ncf': ('Text', 20, 0),
    'comprobante': ('Text', 20, 0),
    'nota_cliente.ncl_referencia': ('Text', 40, 0),  # the document a note refers to, "FT-15"
    'dfa_precio': ('Decimal', 18, 6),             # a line's net price keeps six decimals
    # Unit prices beside it keep as many: a price with ITBIS, a return's price.
    'dfa_precio_itbis': ('Decimal', 18, 6),
    'dde_precio': ('Decimal', 18, 6),
    # Costs of a document in another currency: a unit cost converted from the
    # company's keeps six decimals and the costs summed from it Money's four, so that
    # a unit leaves and comes back at the same cost in the company's currency.
    'dfa_costo_unitario': ('Decimal', 18, 6),
    'dde_costo_unitario': ('Decimal', 18, 6),
    'dfa_costo_total': ('Decimal', 18, 4),
    # Unit costs beside them keep as many on every line that carries one: a
    # pre-invoice's, a quotation's and a stock movement's.
    'dpf_costo_unitario': ('Decimal', 18, 6),
    'dco_costo_unitario': ('Decimal', 18, 6),
    'dti_costo_unitario': ('Decimal', 18, 6),
    # Quantities keep four decimals, as dti_cantidad does: 0.125 units sold are
    # 0.125 units delivered and moved.
    'dfa_cantidad': ('Decimal', 18, 4),
    'con_cantidad': ('Decimal', 18, 4),
    'dde_costo_total': ('Decimal', 18, 4),
    'facturas.fac_costo': ('Decimal', 18, 4),
    'devoluciones_ventas.dev_costo': ('Decimal', 18, 4),
    # The prices of pre-invoice, quotation and interest-transparent lines, which an
    # invoice takes over as its own.
    'dpf_precio': ('Decimal', 18, 6),
    'dpf_precio_itbis': ('Decimal', 18, 6),
    'dpf_precio_minimo': ('Decimal', 18, 6),
    'dpf_precio_sin_interes': ('Decimal', 18, 6),
    'dco_precio': ('Decimal', 18, 6),
    'dco_precio_itbis': ('Decimal', 18, 6),
    'dfa_precio_sin_interes': ('Decimal', 18, 6),
    # A line's share of the initial payment per unit, as the interest rule gives it.
    'dpf_proporcion_inicial': ('Decimal', 18, 6),
    'dfa_proporcion_inicial': ('Decimal', 18, 6),
    # Hold "FC-10": the document referred to.
    'transacciones_cxc.cxc_referencia': ('Text', 50, 0),
    'facturas_detalle_contable.tdc_referencia': ('Text', 50, 0),
    # Card and approval numbers as the card terminal prints them ("A1").
    'fpa_numero_tarjeta': ('Text', 12, 0),
    'fpa_numero_aprobacion': ('Text', 12, 0),
    'pag_codigo': ('Text', 20, 0),                # installment code: 'INI', 'CIN', 'INP', '01', '02', ...
    'art_facturar_peso': ('Text', 1, 0),          # 'S': the article is sold by weight (weighed bar codes)
    'clt_cs_cheque_devuelto': ('Text', 1, 0),     # 'S': the customer's credit is suspended
    'prefacturas.prf_delivery': ('Text', 1, 0),   # 'S' or 'N': the DELIVERY box
    'par_itbis_cotizacion': ('Text', 1, 0),       # 'S': quotations print the ITBIS per line
}

# Primary keys decided by hand: None means no primary key (plain indexes only),
# because the key the programs name would make legitimate rows collide (several
# rows per document or customer, or a key column that may be null).
KEYS = {
    'articulo_serie': None,
    'articulos_ensamblados': ['cia_codigo', 'tpi_codigo', 'art_codigo', 'art_codigo_componente'],
    'lineas': ['cia_codigo', 'lin_codigo'],
    'tipos_inventario': ['cia_codigo', 'tpi_codigo'],
    'transacciones_cxc_formas_pago': None,
    'transacciones_cxc_descuento': None,
    'solicitud_credito_articulo': None,
    'solicitud_cambio_datos_cliente': None,
    'cuadre_caja_detalle_efectivo': None,
    'oferta_articulo': None,
    'fiadores_clientes': None,
    'documento_adjunto': None,
    'nota_cliente': None,
    'ecf_estados': None,
    'clientes_conyuge': None,
    'mensaje_interno_detalle': ['idmensaje', 'usuarioid'],
    'usuarios': ['usr_codigo'],              # its cia_codigo is the user's default company
    'usuario_firma_digital': ['usr_codigo'],
    'status_nota': ['status_notaid'],
    'cobrador_recibo': ['cia_codigo', 'loc_codigo', 'tdo_codigo', 'cre_codigo'],
    'cobrador_recibo_detalle': ['cia_codigo', 'loc_codigo', 'tdo_codigo', 'cre_codigo', 'crd_item'],
    'actualizaciones_datos': ['act_codigo'],
}

# Tables whose first column is an auto-numbered key.
# A card voucher's own number is the key: the returns of a location all share the
# empty document type, number 0 and item 1, so the document's columns cannot be one.
IDENTITY = {'proceso_ejecutado': 'id', 'mensaje_interno': 'idmensaje', 'ecf_estados': 'id',
            'transaccion_tarjeta': 'id'}

# Auto-numbered columns that are not the table's key: the database numbers each new
# row (on SQLite, which numbers only a key column, the save takes the next number
# through the dialect inside its transaction).
IDENTITY_VALUES = {'prefacturas': 'idprefactura', 'facturas': 'facturaid'}

# Columns the program needs that the table index does not name: the location a
# warehouse serves (none: every location), read through viewalmacen_localidad; a
# user's e-mail address, read through viewlocalidad_usuario.
EXTRA_COLUMNS = {'almacenes': [('loc_codigo', 'location served')],
                 'usuarios': [('usr_email', 'e-mail address')],
                 # what the receivables lookups read of a collector receipt's lines
                 'cobrador_recibo_detalle': [('cia_codigo', ''), ('loc_codigo', ''), ('tdo_codigo', ''),
                                             ('cre_codigo', 'integer'), ('crd_item', ''), ('clt_codigo', ''),
                                             ('tdo_codigo_referencia', ''), ('cxc_codigo_referencia', ''),
                                             ('crd_monto', ''), ('crd_descuento', ''), ('crd_cargo_mora', ''),
                                             ('pag_codigo_referencia', '')],
                 # the late-fee discount authorised for an instalment, beside the capital one
                 'transacciones_cxc_descuento': [('tcd_descuento_cargo', 'float')],
                 # the late-fee income and rounding-difference accounts of a receipt's lines
                 'parametros_con': [('cat_otros_ingresos', ''), ('cat_diferencia_redondeo', '')],
                 # the receipt window's default document type; whether its receipt shows the pending late fee
                 'parametros_cxc': [('tdo_ri', ''), ('presentar_cargo_recibo', 'flag')],
                 # the rate of a return's currency (its invoice's), beside its mon_codigo
                 'devoluciones_ventas': [('mon_tasa', '')],
                 # the discount percent of the sale's lines a return row was priced from
                 # (dfa_pdescuento), which names the lines it gives back of
                 'devoluciones_ventas_detalle': [('dde_pdescuento', 'percent')],
                 # whether the notes of a type count as collection follow-up ('S'), the
                 # column viewnota_cliente gives as aplica_seguimiento_cliente
                 'status_nota': [('aplica_seguimiento_cliente', 'flag')]}

# Tables the program needs that the table index does not list, placed before the
# table named second: receipts taken by collectors and not yet processed.
EXTRA_TABLES = [('cobrador_recibo', 'cobrador_recibo_detalle',
                 [('cia_codigo', ''), ('loc_codigo', ''), ('tdo_codigo', ''), ('cre_codigo', 'integer'),
                  ('cre_estado', ''), ('cre_fecha', 'date')]),
                # the corrections of stored data that the schema upgrade has made, each once
                ('actualizaciones_datos', 'activos_fijos',
                 [('act_codigo', ''), ('act_fecha', 'date')])]

# Indexes of the lookups and of the documents' secondary searches.
INDEXES = {
    'articulo_serie': [['cia_codigo', 'tpi_codigo', 'art_codigo'], ['ser_codigo']],
    'articulos_almacen': [['cia_codigo', 'art_codigo']],
    # The search windows list articles by code, description or reference, customers
    # by name or surname, a page at a time in that order.
    'articulos': [['cia_codigo', 'art_codigo_barra'], ['cia_codigo', 'art_referencia'],
                  ['cia_codigo', 'art_descripcion'], ['cia_codigo', 'art_codigo']],
    # The customer window looks a cédula or an RNC up among the company's customers.
    'clientes': [['cia_codigo', 'clt_cedula'], ['cia_codigo', 'clt_nombres'], ['cia_codigo', 'clt_apellidos'],
                 ['cia_codigo', 'clt_rnc']],
    # The invoice generation marks the pre-invoices an invoice of the location refers to.
    'facturas': [['cia_codigo', 'clt_codigo'], ['cia_codigo', 'loc_codigo', 'fac_fecha'],
                 ['fac_ncf'], ['facturaid'],
                 ['cia_codigo', 'loc_codigo', 'tdo_codigo_referencia', 'fac_codigo_referencia']],
    # The indexes of the pending documents hold the pending rows alone; the schema makes
    # them apart (PendingStateIndexes), as no entry here takes a condition.
    'transacciones_cxc': [['cia_codigo', 'clt_codigo'], ['cia_codigo', 'loc_codigo', 'cxc_fecha']],
    # What unposted transactions and collector receipts apply to an instalment: the
    # note window nets them out of what the instalment has available, and the history
    # of an invoice in the receivables inquiry reads the lines applied to each of its
    # instalments.
    'transacciones_cxc_detalle': [['cia_codigo', 'loc_codigo', 'tdo_codigo_referencia', 'cxc_codigo_referencia',
                                   'pag_codigo_referencia']],
    'cobrador_recibo_detalle': [['cia_codigo', 'loc_codigo', 'tdo_codigo_referencia', 'cxc_codigo_referencia',
                                 'pag_codigo_referencia']],
    'anticipo_aplicado': [['cia_codigo', 'tdo_codigo_referencia', 'cxc_codigo_referencia']],
    'transacciones_cxc_formas_pago': [['cia_codigo', 'loc_codigo', 'tdo_codigo', 'cxc_codigo']],
    # The cash desk lists a location's queued receipts still waiting.
    'transaccion_cxc_cola': [['cia_codigo', 'loc_codigo', 'cxc_estado']],
    'transacciones_cxc_descuento': [['cia_codigo', 'loc_codigo', 'pag_codigo']],
    'solicitud_credito_articulo': [['cia_codigo', 'clt_codigo']],
    # The invoice screens list a customer's credit applications of their location; the credit-application
    # query lists the company's applications of a range of dates.
    'solicitud_credito': [['cia_codigo', 'codigo_cliente', 'loc_codigo', 'clt_fecha_ingreso'], ['cia_codigo', 'clt_fecha_ingreso']],
    'solicitud_cambio_datos_cliente': [['cia_codigo', 'clt_codigo']],
    'cuadre_caja_detalle_efectivo': [['cia_codigo', 'loc_codigo', 'caj_codigo', 'usr_codigo', 'fecha']],
    'oferta_articulo': [['cia_codigo', 'art_codigo']],
    'fiadores_clientes': [['cia_codigo', 'clt_codigo']],
    'documento_adjunto': [['cia_codigo', 'loc_codigo', 'tdo_codigo', 'trs_numero']],
    'nota_cliente': [['cia_codigo', 'clt_codigo'], ['cia_codigo', 'loc_codigo', 'ncl_codigo']],
    # The monitor lists a company's records by date and looks them up by e-NCF.
    'ecf_estados': [['cia_codigo', 'loc_codigo', 'tdo_codigo', 'fac_codigo'], ['trackid'], ['cia_codigo', 'fac_fecha'],
                    ['comprobante'],
                    # A page of the monitor's list walks a company's records in the
                    # list's order (e-NCF, then id) and stops at the page's last one.
                    ['cia_codigo', 'comprobante', 'id']],
    'clientes_conyuge': [['cia_codigo', 'clt_codigo']],
    'proceso_ejecutado': [['cia_codigo', 'loc_codigo', 'tdo_codigo', 'numero']],
    'cuadre_caja': [['usr_codigo']],
    # The next pre-invoice id on SQLite is one more than the largest; the invoice
    # generation lists a location's pre-invoices of a range of dates; an invoice's
    # posting reads the pre-invoices merged into it.
    'prefacturas': [['cia_codigo', 'clt_codigo'], ['idprefactura'], ['cia_codigo', 'loc_codigo', 'prf_fecha'],
                    ['cia_codigo', 'loc_codigo', 'tdo_codigo_factura', 'numero_factura']],
    'cotizaciones': [['cia_codigo', 'clt_codigo']],
    # The delivery notes of an invoice are looked up by the invoice, and come out in
    # the order of the notes' keys without a sort.
    'conduces': [['cia_codigo', 'loc_codigo', 'tdo_codigo_factura', 'fac_numero', 'tdo_codigo', 'con_numero',
                  'con_item']],
    'devoluciones_ventas': [['cia_codigo', 'clt_codigo']],
    # A sale's vouchers, a voucher by its approval, reference and host, and a
    # terminal's vouchers not yet closed.
    'transaccion_tarjeta': [['cia_codigo', 'loc_codigo', 'tdo_codigo', 'trs_numero', 'item'],
                            ['transaction_authorizationnumber', 'transaction_reference', 'host_value'],
                            ['terminalid', 'closed']],
}

# Tables whose key-column index is unique although the table has no primary key: a
# cash count is one row per company, division, location, user, drawer, shift, date and
# currency, and the index makes two workstations saving the same count collide.
UNIQUE_KEYED_INDEX = {'cuadre_caja_detalle_efectivo'}

# Reserved in SQLite, PostgreSQL or SQL Server: a column of this name would need
# quoting in every statement, so the generator refuses it.
RESERVED = set('''add all alter and any as asc authorization backup begin between both browse bulk by
cascade case cast check checkpoint close clustered coalesce collate column commit compute constraint
contains continue convert create cross current current_date current_time current_timestamp current_user
cursor database dbcc deallocate declare default delete deny desc disk distinct distributed do double drop
dump else end errlvl escape except exec execute exists exit external fetch file fillfactor for foreign
freetext from full function goto grant group having holdlock identity identity_insert identitycol if in
index inner insert intersect into is join key kill left like limit lineno load merge national nocheck
nonclustered not null nullif of off offset offsets on open option or order outer over percent pivot plan
precision primary print proc procedure public raiserror read readtext reconfigure references replication
restore restrict return revert revoke right rollback rowcount rowguidcol rule save schema select
session_user set setuser shutdown some statistics system_user table tablesample textsize then to top tran
transaction trigger truncate union unique unpivot update updatetext use user using values varying view
waitfor when where while with within writetext analyse analyze array asymmetric binary concurrently
deferrable false fetch freeze ilike initially isnull lateral leading localtime localtimestamp notnull
only overlaps placing returning similar symmetric trailing true variadic verbose window'''.split())


def parse(path):
    tables = collections.OrderedDict()
    current = None
    for line in open(path, encoding='utf-8'):
        m = re.match(r'^## (\S+)', line)
        if m:
            current = m.group(1)
            tables[current] = []
            continue
        if current is None or not line.startswith('| ') or line.startswith('| column') or line.startswith('|---'):
            continue
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        if len(cells) < 5 or not cells[0]:
            continue
        tables[current].append(cells)
    return tables


def column_name(cell):
    return cell.split()[0].lower()


AMOUNT_WORDS = ('monto', 'precio', 'total', 'itbis', 'impuesto', 'descuento', 'bruto', 'neto', 'costo',
                'balance', 'pendiente', 'subtotal', 'cuota', 'inicial', 'restante', 'anticipo',
                'credito', 'debito', 'valor', 'pago', 'sueldo', 'salario', 'ingreso', 'limite',
                'efectivo', 'cargo', 'mora', 'abono', 'capital', 'interes', 'saldo', 'devuelto',
                'recibido', 'cambio', 'bdc_', 'importe', 'gasto', 'comision_monto')
RATE_WORDS = ('porciento', 'porcentaje', 'tasa', 'margen', 'markup', 'comision', 'factor', 'percent')
QTY_WORDS = ('cantidad', 'existencia', 'backorder', 'entradas', 'salidas', 'peso', 'unidades', 'qty')


def has(name, words):
    return any(w in name for w in words)


def name_type(name):
    """Type of a column that the index leaves open, from its name."""
    if re.match(r'^(par_)?(cat|tdo)_', name) and not re.match(r'^tdo_(afecta|ind|secuencia|debito|modific|autoriz|presentar|vista|requiere|formato|imprimir|ediario|entrada|msg|modelo)', name) \
            and name not in ('cat_tipo', 'cat_descripcion', 'tdo_descripcion', 'tdo_tipo', 'tdo_estado'):
        return ('Text', CODE_SIZE, 0)  # account and document-type codes kept in other tables
    if name.startswith('par_label') or 'days' in name:
        return ('Text', 100, 0)
    if name in INTEGER_NAMES or re.search(r'(^|_)item$', name):
        return ('Integer', 0, 0)
    if name.startswith('fecha') or name.endswith('_fecha') or '_fecha_' in name or name.endswith('fecha_vence'):
        return ('Date', 0, 0)
    if name.startswith('hora') or name.endswith('_hora') or '_hora_' in name:
        return ('Time', 0, 0)
    if name.endswith('_codigo') or name.startswith('codigo') or '_codigo_' in name:
        return ('Text', CODE_SIZE, 0)
    if '_ind_' in name or name.startswith('ind_') or name.endswith('_ind') or name.startswith('indicador'):
        return ('Text', 1, 0)
    if name.endswith('_estado') or name == 'estado' or name.endswith('_sn'):
        return ('Text', 10, 0)
    if has(name, RATE_WORDS):
        return ('Decimal', 18, 4)
    if has(name, QTY_WORDS):
        return ('Decimal', 18, 4)
    if has(name, AMOUNT_WORDS):
        return ('Money', 0, 0)
    if has(name, ('dias', 'cuotas', 'plazo', 'meses', 'numero', 'secuencia', 'orden_')):
        return ('Integer', 0, 0)
    if has(name, ('comentario', 'observacion', 'xml', 'before_', 'after_', 'contacto', 'mensaje', 'detalle')):
        return ('Memo', 0, 0)
    if has(name, ('descripcion', 'nombre', 'direccion', 'concepto', 'apellido', 'email', 'correo',
                  'url', 'ruta', 'template', 'impresora', 'causa', 'beneficiario')):
        return ('Text', 200, 0)
    if has(name, ('telefono', 'fax', 'celular', 'cedula', 'rnc', 'ncf', 'referencia', 'tipo', 'turno')):
        return ('Text', 50, 0)
    return ('Text', 100, 0)


def infer_type(name, notes):
    """Column type from the index's notes, falling back on the name."""
    if name in COLUMN_TYPES:
        return COLUMN_TYPES[name]
    a = ' ; '.join(notes).lower()
    literals = [x or y for x, y in re.findall(r"'([^'\s]*)'|\"([^\"\s]*)\"", a)]
    numeric_words = re.search(r'\b(number|integer|int|amount|money|percent|numeric|decimal|float|floating|real|date|datetime|count)\b', a)
    by_name = name_type(name)
    m = re.search(r'\b(?:varchar|char|text)\s*\((\d+)\)', a)
    if m:
        size = int(m.group(1))
        if by_name[0] == 'Text' and by_name[1] == CODE_SIZE:
            size = max(size, CODE_SIZE)
        return ('Text', size, 0)
    m = re.search(r'\b(?:numeric|decimal)\s*\((\d+)\s*,\s*(\d+)\)', a)
    if m:
        p, s = int(m.group(1)), int(m.group(2))
        if (p, s) == (18, 2):
            return ('Money', 0, 0)
        return ('Decimal', p, s)
    if name in INTEGER_NAMES:
        return ('Integer', 0, 0)
    if by_name[0] == 'Text' and by_name[1] == CODE_SIZE and 'integer' not in a:
        return by_name
    if '(days)' in a:
        return ('Integer', 0, 0)
    if 'blob' in a or 'picture (' in a:
        return ('Blob', 0, 0)
    if 'memo' in a:
        return ('Memo', 0, 0)
    if re.search(r"text '?\"?dd/mm", a):
        return ('Text', 10, 0)
    if 'hh:mm:ss' in a or 'time text' in a or re.search(r'(^|; )time($| ;)', a):
        return ('Time', 0, 0)
    if 'hhmm' in a or 'yyyymmddhhmmss' in a:
        return ('Text', 14, 0)
    if 'datetime' in a or 'date-time' in a:
        return ('DateTime', 0, 0)
    if re.search(r'(^|[ ;(])date\b', a) and 'text' not in a.split('date')[0][-6:]:
        if by_name[0] in ('Date', 'Text'):
            return ('Date', 0, 0)
    if re.search(r'\b(integer|int|whole number|bigint)\b', a):
        return ('Integer', 0, 0)
    if re.search(r'\b(amount|money)\b', a) or '2 dec' in a or 'decimal, 2' in a:
        return ('Money', 0, 0)
    if 'percent' in a:
        return ('Decimal', 18, 4)
    if re.search(r'\b(float|floating point|real|number|numeric|decimal)\b', a) or '(count)' in a:
        if by_name[0] in ('Money', 'Decimal', 'Integer'):
            return by_name
        return ('Decimal', 18, 4)
    if literals and not numeric_words and not re.search(r'\b(dd/mm|hh:mm)', a):
        longest = max(len(x) for x in literals)
        return ('Text', 1 if longest <= 1 and by_name[1] != CODE_SIZE else max(longest, 20), 0)
    if 'flag' in a or 'one letter' in a:
        return ('Text', 1, 0)
    if by_name[0] in ('Text',) and by_name[1] in (1, 10):
        # flags and states: as wide as the longest literal the programs write
        literals = re.findall(r"'([^']*)'|\"([^\"]*)\"", a)
        longest = max([len(x or y) for x, y in literals] + [by_name[1]])
        return ('Text', longest, 0)
    if by_name[0] == 'Text' and by_name[1] == 100:
        literals = re.findall(r"'([^']*)'", a)
        if literals and 'text' in a and all(len(x) <= 1 for x in literals) and 'flag' not in name:
            return ('Text', 1, 0)
    return by_name


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_INDEX
    out = []
    tables = collections.OrderedDict()
    for raw_name, rows in parse(path).items():
        for extra, before, columns in EXTRA_TABLES:
            if raw_name.lower() == before:
                tables[extra] = [[name, note, '', '', ''] for name, note in columns]
        tables[raw_name] = rows
    for raw_name, rows in tables.items():
        table = raw_name.lower()
        if table in NOT_TABLES or table.startswith(VIEW_PREFIXES) or not rows:
            continue
        notes = collections.OrderedDict()
        keyed = []
        not_null = set()
        for r in rows:
            name = column_name(r[0])
            if 'computed' in r[1].lower() or '(query parameter)' in r[0] or 'empty literal column' in r[1].lower():
                continue
            if f'{table}.{name}' in SKIP_COLUMNS:
                continue
            if not re.match(r'^[a-z_][a-z0-9_]*$', name):
                raise SystemExit(f'{table}: odd column name {r[0]!r}')
            if name in RESERVED:
                raise SystemExit(f'{table}.{name} is a reserved word')
            notes.setdefault(name, [])
            if r[1]:
                notes[name].append(r[1])
            if r[2] == 'K' and name not in keyed:
                keyed.append(name)
            if 'not null' in r[1].lower():
                not_null.add(name)

        for name, note in EXTRA_COLUMNS.get(table, []):
            notes.setdefault(name, [note])

        identity = IDENTITY.get(table)
        if identity:
            notes.pop(identity, None)
            keyed = [k for k in keyed if k != identity]

        if table in KEYS:
            key = KEYS[table]
        elif keyed and 'cia_codigo' in notes and 'cia_codigo' not in keyed:
            key = None  # a key without the company would make companies collide
            print(f'  {table}: key {keyed} lacks the company; plain index instead')
        else:
            key = keyed or None
        if identity:
            key = None
        if key:
            # company, division, location and document type lead, as the lookups filter by them
            lead = ['cia_codigo', 'div_codigo', 'loc_codigo', 'tdo_codigo', 'tpi_codigo']
            key = [c for c in lead if c in key] + [c for c in key if c not in lead]
            # A line's item number comes after its document's number, so that the key
            # finds a document's lines (and gives them in item order) without a scan.
            key = [c for c in key if not c.endswith('_item')] + [c for c in key if c.endswith('_item')]
        indexes = [ix for ix in INDEXES.get(table, [])]
        if not key and not identity and keyed and keyed not in indexes:
            indexes.insert(0, (['cia_codigo'] if 'cia_codigo' in notes and 'cia_codigo' not in keyed else []) + keyed)
        if not key and not keyed and not INDEXES.get(table):
            # catalogue without a declared key: index the company and its own code
            codes = [c for c in notes if c.endswith('_codigo') and c != 'cia_codigo'
                     and (c[:-7] + '_descripcion') in notes]
            if codes:
                indexes.append((['cia_codigo'] if 'cia_codigo' in notes else []) + codes[:1])
        for ix in indexes:
            for c in ix:
                # The auto-numbered key may close an index: it makes the index's order total.
                if c not in notes and c != identity:
                    raise SystemExit(f'{table}: index column {c} missing')
        for c in key or []:
            if c not in notes:
                raise SystemExit(f'{table}: key column {c} missing')

        ordered = sorted(notes, key=lambda c: ((key or []).index(c) if c in (key or []) else 999, 0))
        if key:
            ordered = list(key) + [c for c in notes if c not in key]
        else:
            ordered = list(notes)

        cols = []
        if identity:
            cols.append(f'{{"{identity}", ColumnType::Integer, 0, 0, true}}')
        for c in ordered:
            t, size, scale = COLUMN_TYPES.get(f'{table}.{c}') or infer_type(c, notes[c])
            nn = 'true' if c in not_null else 'false'
            if IDENTITY_VALUES.get(table) == c:
                cols.append(f'{{"{c}", ColumnType::{t}, {size}, {scale}, {nn}, true}}')
            else:
                cols.append(f'{{"{c}", ColumnType::{t}, {size}, {scale}, {nn}}}')
        pk = ', '.join(f'"{c}"' for c in (key or []))
        def unique(i):
            return 'true' if table in UNIQUE_KEYED_INDEX and list(i) == list(keyed) else 'false'
        ix = ', '.join('{{' + ', '.join(f'"{c}"' for c in i) + '}, ' + unique(i) + '}' for i in indexes)
        sep = ',\n      '
        ident = 'true' if identity else 'false'
        out.append(f'    {{"{table}",\n     {{{sep.join(cols)}}},\n     {{{pk}}},\n     {{{ix}}},\n'
                   f'     {ident}}},')
    with open(OUTPUT, 'w', encoding='utf-8') as f:
        f.write('// Generated by scripts/gen-schema.py from the table index; edit the script, not this file.\n')
        f.write('// Each entry: name, columns {name, type, size, scale, not null[, auto-numbered]}, primary key, indexes,\n')
        f.write('// identity.\n')
        f.write('\n'.join(out) + '\n')
    print(f'{len(out)} tables written to {OUTPUT}')


if __name__ == '__main__':
    main()
