/*******************************************************************************
   Harbor Records - a small record shop, written as generated install scripts
   for DB2 are: a header block, tables, keys, then rows with graphic strings.
   A ";" at the end of a line inside a comment ends nothing;
   /* a nested block
      /* nested twice */ still inside;
   */
********************************************************************************/

/*******************************************************************************
   Create tables
********************************************************************************/
CREATE TABLE "Genre"
(
    "GenreId" INTEGER NOT NULL,
    "Name" VARGRAPHIC(120),
    CONSTRAINT "PK_Genre" PRIMARY KEY ("GenreId")
);

CREATE TABLE "Artist"
(
    "ArtistId" INTEGER NOT NULL, -- the key; the name may hold any script
    "Name" VARGRAPHIC(120),
    CONSTRAINT "PK_Artist" PRIMARY KEY ("ArtistId")
);

CREATE TABLE "Employee"
(
    "EmployeeId" INTEGER NOT NULL,
    "LastName" VARGRAPHIC(20) NOT NULL,
    "BirthDate" DATE, /* written below as timestamp texts */
    "HireDate" DATE,
    "LastReview" TIMESTAMP,
    "ShiftStart" TIME,
    CONSTRAINT "PK_Employee" PRIMARY KEY ("EmployeeId")
);

CREATE TABLE "Album"
(
    "AlbumId" INTEGER NOT NULL,
    "Title" VARGRAPHIC(160) NOT NULL,
    "ArtistId" INTEGER NOT NULL,
    CONSTRAINT "PK_Album" PRIMARY KEY ("AlbumId")
);

/*******************************************************************************
   Keys and indexes
********************************************************************************/
ALTER TABLE "Album" ADD CONSTRAINT "FK_AlbumArtistId"
    FOREIGN KEY ("ArtistId") REFERENCES "Artist" ("ArtistId") ON DELETE NO ACTION ON UPDATE NO ACTION;

CREATE INDEX "IFK_AlbumArtistId" ON "Album" ("ArtistId");

/*******************************************************************************
   Populate tables
********************************************************************************/
INSERT INTO "Genre" ("GenreId", "Name") VALUES (1, N'Rock');
INSERT INTO "Genre" ("GenreId", "Name") VALUES (2, n'Rock ''n'' Roll');
INSERT INTO "Genre" ("GenreId", "Name") VALUES (3, G'Música Popular Brasileira');
INSERT INTO "Genre" ("GenreId", "Name") VALUES (4, GX'0042006F007300730061');  /* "Bossa" in UTF-16 */

INSERT INTO "Artist" ("ArtistId", "Name") VALUES (1, N'AC/DC'), (2, N'Guns N'' Roses'), (3, G'Antônio Carlos Jobim');
INSERT INTO "Artist" ("ArtistId", "Name") VALUES (4, N'Zürich – 中文 😀; a ";" inside a string ends nothing;
still the same name');
/* The shop's buyer typed a key twice: DB2 refuses this row, and the script goes on. */
INSERT INTO "Artist" ("ArtistId", "Name") VALUES (1, N'Another /* not a comment */ AC/DC');
INSERT INTO "Artist" ("ArtistId", "Name") VALUES (5, G'Les Négresses Vertes -- not a comment either');

INSERT INTO "Album" ("AlbumId", "Title", "ArtistId") VALUES (1, N'For Those About To Rock We Salute You', 1),
    (2, N'Appetite for Destruction', 2), (3, G'Wave', 3), (4, N'Ça, c''est Zürich', 4);

INSERT INTO "Employee" ("EmployeeId", "LastName", "BirthDate", "HireDate", "LastReview", "ShiftStart")
    VALUES (1, N'Adams', '1962-02-18 00:00:00', '2002-08-14 00:00:00', '2021-01-01 13:45:00', '08:30:00');
INSERT INTO "Employee" ("EmployeeId", "LastName", "BirthDate", "HireDate", "LastReview", "ShiftStart")
    VALUES (2, N'Edwards', '1958-12-08 00:00:00', '2021-01-01 13:45:00', '2021-01-01-13.45.00', '2021-01-01 22:15:30');
INSERT INTO "Employee" ("EmployeeId", "LastName", "BirthDate", "HireDate") VALUES (3, N'Oldest', '0001-01-01 00:00:00', '9999-12-31 23:59:59.999999');
UPDATE "Employee" SET "HireDate" = '2003-05-03 12:00:00' WHERE "EmployeeId" = 1;

-- The last statement ends at the end of the file, after a comment of its own.
/* nothing after this but comments */
