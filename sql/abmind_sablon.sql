-- Sablontáblák: a számlatükör, a naplók, a partnerek és az áfakulcsok
-- alapadatai. Az "Számlatükör, napló feltöltése" választás ezeket másolja
-- az F_TUKOR, F_NAPLO, X_PARTNER és X_AFAKLC táblákba, az érvényesség
-- kezdete a generálás napja. A naplók számláit a könyvelő adja meg.
create table F_UJTUK (id integer not null primary key, x_mszid integer, ervdatig date, szam varchar(8) not null, megn varchar(100), fokiv smallint default 0 not null, ktgszam smallint default 0 not null, nyitoszla smallint default 0 not null, kellmszam smallint default 0 not null, szam2 varchar(8), megn2 varchar(100), szam3 varchar(8), megn3 varchar(100), szam4 varchar(8), megn4 varchar(100))
GO
create table F_UJNAPLO (id integer not null primary key, szamid integer, szallafaid integer, vevoafaid integer, kpszallid integer, kpvevoid integer, ervdatig date, megn varchar(50), tartkov varchar(1), afaid integer, bevet smallint default 0 not null, kiad smallint default 0 not null, clipperkod varchar(10))
GO
create table X_UJPARTNER (id integer not null primary key, kod varchar(20) not null, megn varchar(100))
GO
create table X_UJAFAKLC (id integer not null primary key, afaklc varchar(10) not null, ervdatig date, jelzo varchar(1), felirat varchar(50))
GO
insert into F_UJTUK (id, x_mszid, ervdatig, szam, megn, fokiv, ktgszam, nyitoszla, kellmszam) values (1, NULL, NULL, '311', 'Belföldi követelések (vevők)', 0, 0, 0, 0)
insert into F_UJTUK (id, x_mszid, ervdatig, szam, megn, fokiv, ktgszam, nyitoszla, kellmszam) values (2, NULL, NULL, '381', 'Pénztár', 0, 0, 0, 0)
insert into F_UJTUK (id, x_mszid, ervdatig, szam, megn, fokiv, ktgszam, nyitoszla, kellmszam) values (3, NULL, NULL, '466', 'Előzetesen felszámított általános forgalmi adó', 0, 0, 0, 0)
insert into F_UJTUK (id, x_mszid, ervdatig, szam, megn, fokiv, ktgszam, nyitoszla, kellmszam) values (4, NULL, NULL, '467', 'Fizetendő általános forgalmi adó', 0, 0, 0, 0)
insert into F_UJTUK (id, x_mszid, ervdatig, szam, megn, fokiv, ktgszam, nyitoszla, kellmszam) values (5, NULL, NULL, '491', 'Nyitómérleg számla', 0, 0, 1, 0)
insert into F_UJTUK (id, x_mszid, ervdatig, szam, megn, fokiv, ktgszam, nyitoszla, kellmszam) values (6, NULL, NULL, '911', 'Belföldi értékesítés árbevétele', 0, 0, 0, 0)
insert into F_UJNAPLO (id, szamid, szallafaid, vevoafaid, kpszallid, kpvevoid, ervdatig, megn, tartkov, afaid, bevet, kiad, clipperkod) values (1, NULL, NULL, NULL, NULL, NULL, NULL, 'Pénztárnapló', 'T', NULL, 1, 1, 'P')
insert into F_UJNAPLO (id, szamid, szallafaid, vevoafaid, kpszallid, kpvevoid, ervdatig, megn, tartkov, afaid, bevet, kiad, clipperkod) values (2, NULL, NULL, NULL, NULL, NULL, NULL, 'Banknapló', 'T', NULL, 1, 1, 'B')
insert into F_UJNAPLO (id, szamid, szallafaid, vevoafaid, kpszallid, kpvevoid, ervdatig, megn, tartkov, afaid, bevet, kiad, clipperkod) values (3, NULL, NULL, NULL, NULL, NULL, NULL, 'Vegyes napló', NULL, NULL, 0, 0, 'V')
insert into X_UJPARTNER (id, kod, megn) values (1, 'NAV', 'Nemzeti Adó- és Vámhivatal')
insert into X_UJPARTNER (id, kod, megn) values (2, 'KP', 'Készpénzes partner')
insert into X_UJAFAKLC (id, afaklc, ervdatig, jelzo, felirat) values (1, '27', NULL, 'A', '27%')
insert into X_UJAFAKLC (id, afaklc, ervdatig, jelzo, felirat) values (2, '18', NULL, 'B', '18%')
insert into X_UJAFAKLC (id, afaklc, ervdatig, jelzo, felirat) values (3, '5', NULL, 'C', '5%')
insert into X_UJAFAKLC (id, afaklc, ervdatig, jelzo, felirat) values (4, 'AM', NULL, 'E', 'Alanyi adómentes')
insert into X_UJAFAKLC (id, afaklc, ervdatig, jelzo, felirat) values (5, 'TM', NULL, 'F', 'Tárgyi adómentes')
insert into X_UJAFAKLC (id, afaklc, ervdatig, jelzo, felirat) values (6, 'FAD', NULL, 'O', 'Fordított adózás')
