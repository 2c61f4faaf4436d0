// The hand-made plant behind the statement-file tests. Expected rows in
// StatementFilesTest.cpp are worked out by hand from these rows.
#include "ReportFixture.h"

namespace hostdbtest {

// Returns a pointer to a string literal, so it stays valid for the whole run and needs no freeing.
// Callers pass it through QString::fromUtf8 because the rows carry accented text. Tables are named
// as schema and table joined by two underscores, yet the tests' statements write schema.table and
// still reach these rows: ChangesNeedWrite counts exactly the six production lines inserted here.
// The database under test must therefore map one form onto the other.
const char *reportFixtureSql()
{
    return R"SQL(
-- Companies: 1 and 2 granted to the user, 3 not.
INSERT INTO NEXOR_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF, CIDADE, UF) VALUES
  (1, 'Matriz', 1234, 'Campo Grande', 'MS'), (2, 'Filial', 4321, 'Naviraí', 'MS'), (3, 'Outra', NULL, 'Dourados', 'MS');
INSERT INTO NEXOR__USUARIO_EMPRESA VALUES ('TESTER', 1), ('TESTER', 2);
-- Company 1 decides per side, company 2 per animal, company 3 has no settings.
INSERT INTO NEXOR_PEC__PARAMETROS VALUES (1, 1, 1), (2, 0, 0);

-- Lines: only active lines of process M of granted companies are offered.
INSERT INTO NEXOR_PCP__LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, TIPO_PROCESSO, SIF, LOCAL_PRODUCAO) VALUES
  (1, 1, 'Abate Bovinos', 1, 'M', 1234, 'Campo Grande - MS'),
  (2, 1, 'Desossa', 1, 'D', NULL, NULL),
  (3, 1, 'Abate Antigo', 0, 'M', NULL, NULL),
  (4, 2, 'Abate Naviraí', 1, 'M', NULL, NULL),
  (5, 3, 'Abate Outra', 1, 'M', NULL, NULL),
  (6, 1, 'Abate Bubalinos', 1, 'M', 1234, NULL);

-- Destinations by priority; CHL has none (sorts last), DSC is of another type.
INSERT INTO NEXOR_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO, PRIORIDADE, CLASSIFICACAO_RASTREABILIDADE) VALUES
  (1, 'UE', 'União Europeia', 'P', 1, 1, 'SISBOV'), (2, 'HIL', 'Cota Hilton', 'P', 1, 2, 'SISBOV'),
  (3, 'CHI', 'China', 'P', 1, 3, 'RASTREADO'), (4, 'RUS', 'Rússia', 'P', 0, 4, 'RASTREADO'),
  (6, 'MI', 'Mercado Interno', 'P', 1, 9, 'NAO RASTREADO'), (7, 'DSC', 'Descarte', 'D', 1, 5, NULL),
  (8, 'CHL', 'Chile', 'P', 1, NULL, 'RASTREADO');
INSERT INTO NEXOR_PEC__IDADE VALUES (1, 'Dente de leite'), (2, 'Até 2 dentes'), (3, 'Até 4 dentes');
INSERT INTO NEXOR_PEC__QUALIDADE_CARCACA VALUES (1, '1 - Magra'), (2, '2 - Escassa'), (3, '3 - Mediana');
INSERT INTO NEXOR_PEC__TIPIFICACAO_GADO VALUES (1, 'Macho', 0, NULL), (5, 'Condenado', 1, 'Condenação total - graxaria'),
  (6, 'Fêmea', NULL, 'Não se aplica');
INSERT INTO NEXOR_PEC__MOTIVO_DESCLASSIFICACAO VALUES (3, 'Contusão grau 3'), (4, 'pH acima de 5,99'), (5, 'Hematoma'),
  (7, 'Fratura'), (12, 'Tuberculose'), (20, 'Sem ocorrência');

-- Chambers of company 1 (storeroom 1) and 2 (storeroom 2). 103 is inactive,
-- 104 a tunnel, 105 has no opening on the day, 106 no storage address.
INSERT INTO NEXOR_MAT__CAMARA (ID_CAMARA, CODIGO_CAMARA, DESCRICAO, ATIVO, TIPO_CAMARA) VALUES
  (1, 101, 'Câmara 01', 1, 'C'), (2, 102, 'Câmara 02', 1, 'C'), (3, 103, 'Câmara 03 desativada', 0, 'C'),
  (4, 104, 'Túnel', 1, 'T'), (5, 201, 'Câmara Naviraí', 1, 'C'), (6, 105, 'Câmara 05', 1, 'C'), (7, 106, 'Câmara 06', 1, 'C');
INSERT INTO NEXOR_MAT__ALMOXARIFADO VALUES (1, 1, 'Câmaras Matriz'), (2, 2, 'Câmaras Filial');
INSERT INTO NEXOR_MAT__ENDERECO_ALMOXARIFADO VALUES (1, 1, 1, 'A'), (2, 1, 2, 'B'), (3, 1, 3, 'C'), (4, 1, 4, 'D'),
  (5, 2, 5, 'E'), (6, 1, 6, 'F');
INSERT INTO NEXOR_VEN__ENTIDADE (ID_ENTIDADE, NOME) VALUES (200, 'João Silva'), (201, 'Maria Souza'), (202, 'Pedro Lima'),
  (900, 'Inspetor');
INSERT INTO NEXOR_PEC__PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, NOME) VALUES (300, 200, 'Fazenda Santa Fé'),
  (301, 202, 'Sítio Boa Vista');
INSERT INTO NEXOR_PEC__ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_ENTIDADE_PECUARISTA, ID_PROPRIEDADE_RURAL) VALUES
  (50, 1, 200, 300), (51, 1, 201, NULL), (52, 2, 200, 300), (53, 1, 200, 300), (54, 1, 202, 301);
-- Lots 1, 2 and 4 of company 1 on the day; lot 12 belongs to company 2, lot 13 to the next day.
INSERT INTO NEXOR_PEC__LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, DATA, ID_ORDEM_COMPRA_GADO, ID_DESTINO_ABATE) VALUES
  (10, 1, '2024-03-05 00:00:00', 50, 1), (11, 2, '2024-03-05 00:00:00', 51, 6), (12, 3, '2024-03-05 00:00:00', 52, 3),
  (13, 1, '2024-03-06 00:00:00', 53, 1), (14, 4, '2024-03-05 00:00:00', 54, 8);

-- Openings: 1000 and 1002 are two openings of chamber 101 on the day.
INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA (ID_HISTORICO_ABERTURA_CAMARA, ID_CAMARA, ID_LINHA_PRODUCAO, DATA_ABATE, ID_ENTIDADE_FUNCIONARIO) VALUES
  (1000, 1, 1, '2024-03-05 00:00:00', 900), (1001, 2, 1, '2024-03-05 00:00:00', NULL),
  (1002, 1, 1, '2024-03-05 00:00:00', 901), (1003, 3, 1, '2024-03-05 00:00:00', 900),
  (1004, 4, 1, '2024-03-05 00:00:00', 900), (1005, 5, 4, '2024-03-05 00:00:00', 900),
  (1006, 1, 1, '2024-03-06 00:00:00', 900), (1007, 7, 1, '2024-03-05 00:00:00', 900);

INSERT INTO NEXOR_PEC__DIA VALUES (500, '105500000000001', NULL), (501, '105500000000002', NULL), (502, NULL, NULL),
  (504, '105500000000005', NULL);
INSERT INTO NEXOR_PEC__CARCACA_PESAGEM (ID_CARCACA_PESAGEM, ID_LOTE_ABATE, PESO1, PESO2, ID_QUALIDADE_CARCACA, ID_QUALIDADE_CARCACA_B) VALUES
  (700, 10, 130.5, 131.25, 2, 3), (701, 10, 120, 121, NULL, NULL), (702, 11, 140.125, NULL, 3, 3),
  (703, 10, 110, 112, 1, 1), (705, 11, 99, 98, 1, 1), (706, 10, 100, 100.5, 1, 2), (707, 11, 150, 151, 1, 1),
  (708, 10, 90, 91, 1, 1), (709, 10, 95, 96, 1, 1), (710, 12, 80, 81, 1, 1), (711, 10, 85, 86, 1, 1);

-- Animals (sequence: reason)
--  100 A1 (1-1): plain animal, both halves in opening 1000.
--  101 A2 (1-2): no DIA record, no age, no quality, rejected; typification GRAXARIA null; halves in two chambers.
--  102 A3 (2-3): GRAXARIA = 1, result not set, second half not weighed, destination from the lot, long anomaly list.
--  103 A4 (1-4): DIA without number; side A read twice with the same pH, side B twice with different pH.
--  104 A5 (1-5): weighing of another lot (not in the report; in totals and anomalies), blank anomaly code.
--  105 A6 (1-6): read only in the inactive chamber and the tunnel.
--  106 A7 (1-7): read only on the next day.
--  107 A8 (3-1): company 2's line.
--  108 A9 (1-8): animal of company 2 (its settings decide per animal) on line 1.
--  109 A10 (1-9): a reading with BANDA 3.
--  110 A11 (2-10): company 3 without settings (not in the report; in totals and anomalies).
INSERT INTO NEXOR_PEC__REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEQUENCIA_ABATE, ID_DIA, NUMERO_BRINCO, ID_IDADE, SEXO,
  ID_QUALIDADE, ID_QUALIDADE_B, ID_CARCACA_PESAGEM, ID_TIPIFICACAO, CODIGO_EMPRESA, RESULTADO_CLASSIFICACAO, PROCEDENCIA_PH, PROCEDENCIA_PH_B) VALUES
  (100, 10, 1, 500, '00011111', 1, 'M', 2, 3, 700, 1, 1, 'EX', 1, NULL),
  (101, 10, 2, NULL, '00012345', NULL, 'F', NULL, NULL, 701, 6, 1, 'NC', 6, 3),
  (102, 11, 3, 501, '00022222', 2, 'X', 3, 3, 702, 5, 1, NULL, NULL, NULL),
  (103, 10, 4, 502, '00099999', 3, 'M', 1, 1, 703, 1, 1, 'EX', 2, NULL),
  (104, 10, 5, NULL, '00055555', 1, 'M', 1, 1, 705, 1, 1, 'EX', 1, NULL),
  (105, 10, 6, NULL, '00066666', 1, 'M', 1, 1, 708, 1, 1, 'EX', 1, NULL),
  (106, 10, 7, NULL, '00077777', 1, 'M', 1, 1, 709, 1, 1, 'EX', 1, NULL),
  (107, 12, 1, NULL, '00088888', 1, 'M', 1, 1, 710, 1, 2, 'EX', 3, NULL),
  (108, 10, 8, 504, '00033333', 2, 'F', 1, 2, 706, 1, 2, 'EX', 3, 6),
  (109, 10, 9, NULL, '00044444', 1, 'M', 1, 1, 711, 1, 1, 'EX', 1, NULL),
  (110, 11, 10, NULL, '00010101', 3, 'M', 1, 1, 707, 1, 3, 'EX', NULL, NULL);

INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA_ITEM (ID_HISTORICO_ABERTURA_CAMARA_ITEM, ID_HISTORICO_ABERTURA_CAMARA, ID_REGISTRO_ABATE, BANDA, VALOR_PH, RESULTADO_CLASSIFICACAO) VALUES
  (1, 1000, 100, 1, 5.6, 'EX'), (2, 1000, 100, 2, 5.62, 'EX'),
  (3, 1000, 101, 1, 6.1, 'NC'), (4, 1001, 101, 2, 5.9, 'EX'),
  (5, 1000, 102, 1, 5.7, 'EX'), (6, 1000, 102, 2, 5.71, NULL),
  (7, 1000, 103, 1, 5.55, 'EX'), (8, 1002, 103, 1, 5.55, 'EX'), (9, 1000, 103, 2, 5.58, 'EX'), (10, 1002, 103, 2, 5.8, 'EX'),
  (11, 1000, 104, 1, 5.65, 'EX'), (12, 1000, 104, 2, 5.66, 'EX'),
  (13, 1003, 105, 1, 5.6, 'EX'), (14, 1004, 105, 2, 5.6, 'EX'),
  (15, 1006, 106, 1, 5.6, 'EX'),
  (16, 1005, 107, 1, 5.6, 'EX'),
  (17, 1001, 108, 1, 5.5, 'EX'), (18, 1001, 108, 2, 5.52, 'EX'),
  (19, 1000, 109, 3, 5.6, 'EX'),
  (20, 1001, 110, 1, 5.95, 'EX');

-- Destinations each half conforms to.
INSERT INTO NEXOR_PEC__REGISTRO_ABATE_DESTINO VALUES
  (100, 'A', 1), (100, 'A', 6), (100, 'B', 2), (100, 'B', 3), (100, 'B', 6),
  (101, 'A', 6), (101, 'B', 3), (101, 'B', 6),
  (103, 'A', 2), (103, 'A', 1), (103, 'A', 3),
  (104, 'A', 1), (104, 'B', 1),
  (108, 'A', 1), (108, 'B', 3),
  (110, 'A', 3);

-- Anomalies at the pH point (and one elsewhere, ignored).
INSERT INTO NEXOR_PEC__HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, PONTO_CONTROLE, BANDA, CODIGO_ANOMALIA) VALUES
  (1, 101, 'PH', 'A', '4'), (2, 101, 'PH', NULL, '12'),
  (3, 103, 'PH', 'A', '5'), (4, 103, 'PH', 'A', '5'), (5, 103, 'PH', 'B', '999'), (6, 103, 'PH', 'B', '3'),
  (7, 104, 'PH', 'B', ' '),
  (8, 108, 'PH', 'A', '7'), (9, 108, 'PH', 'B', '8'),
  (10, 100, 'CARC', 'A', '9'),
  (11, 102, 'PH', NULL, '1'), (12, 102, 'PH', NULL, '2'), (13, 102, 'PH', NULL, '3'), (14, 102, 'PH', NULL, '4'),
  (15, 102, 'PH', NULL, '5'), (16, 102, 'PH', NULL, '6'), (17, 102, 'PH', NULL, '7'), (18, 102, 'PH', NULL, '8'),
  (19, 102, 'PH', NULL, '9'), (20, 102, 'PH', NULL, '10'), (21, 102, 'PH', NULL, '11'), (22, 102, 'PH', NULL, '12'),
  (23, 102, 'PH', NULL, '13'), (24, 102, 'PH', NULL, '14'), (25, 102, 'PH', NULL, '15'), (26, 102, 'PH', NULL, '16'),
  (27, 102, 'PH', NULL, '17'), (28, 102, 'PH', NULL, '18');
)SQL";
}

} // namespace hostdbtest
