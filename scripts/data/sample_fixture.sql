/*
** Sample fixture: a small order-entry database shaped like the public samples that users
** bring. Run it batch by batch with "nr-mssql-admin script <host> <database> <file>" in an
** empty database. What it holds on purpose:
**   - Suppliers and Customers each have an index named "PostalCode" (names are per table here);
**   - an employee reports to an employee with a higher key (a self-reference pointing forward);
**   - ShippingLog has no key and holds duplicate rows;
**   - Media has large values (filled by the caller: pictures and texts of megabytes);
**   - Readings holds 100,000 rows;
**   - Discounts is keyed by an identity column, holds REAL values the server computes (3 * 0.05,
**     1.0 / 3, 16777217, which single precision keeps only approximately) and columns declared
**     DEFAULT NULL (a text, a number and a nullable foreign key) and DEFAULT 'NULL' (the text).
*/
SET NOCOUNT ON
GO
CREATE TABLE [dbo].[Suppliers] (
	[SupplierID] [int] IDENTITY (1, 1) NOT NULL,
	[CompanyName] [nvarchar] (40) NOT NULL,
	[City] [nvarchar] (15) NULL,
	[PostalCode] [nvarchar] (10) NULL,
	CONSTRAINT [PK_Suppliers] PRIMARY KEY CLUSTERED ([SupplierID])
)
GO
CREATE INDEX [PostalCode] ON [dbo].[Suppliers]([PostalCode])
GO
CREATE TABLE [dbo].[Customers] (
	[CustomerID] [nchar] (5) NOT NULL,
	[CompanyName] [nvarchar] (40) NOT NULL,
	[City] [nvarchar] (15) NULL,
	[PostalCode] [nvarchar] (10) NULL,
	[Balance] [money] NULL,
	CONSTRAINT [PK_Customers] PRIMARY KEY CLUSTERED ([CustomerID])
)
GO
CREATE INDEX [PostalCode] ON [dbo].[Customers]([PostalCode])
GO
CREATE INDEX [City] ON [dbo].[Customers]([City])
GO
CREATE TABLE [dbo].[Employees] (
	[EmployeeID] [int] NOT NULL,
	[LastName] [nvarchar] (20) NOT NULL,
	[Title] [nvarchar] (30) NULL,
	[ReportsTo] [int] NULL,
	CONSTRAINT [PK_Employees] PRIMARY KEY CLUSTERED ([EmployeeID]),
	CONSTRAINT [FK_Employees_Employees] FOREIGN KEY ([ReportsTo]) REFERENCES [dbo].[Employees] ([EmployeeID])
)
GO
CREATE TABLE [dbo].[Orders] (
	[OrderID] [int] NOT NULL,
	[CustomerID] [nchar] (5) NULL,
	[EmployeeID] [int] NULL,
	[SupplierID] [int] NULL,
	[Freight] [decimal] (10, 2) NULL,
	[Shipped] [bit] NOT NULL,
	CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED ([OrderID]),
	CONSTRAINT [FK_Orders_Customers] FOREIGN KEY ([CustomerID]) REFERENCES [dbo].[Customers] ([CustomerID]),
	CONSTRAINT [FK_Orders_Employees] FOREIGN KEY ([EmployeeID]) REFERENCES [dbo].[Employees] ([EmployeeID]),
	CONSTRAINT [FK_Orders_Suppliers] FOREIGN KEY ([SupplierID]) REFERENCES [dbo].[Suppliers] ([SupplierID])
)
GO
CREATE INDEX [CustomerID] ON [dbo].[Orders]([CustomerID])
GO
CREATE TABLE [dbo].[ShippingLog] (
	[OrderID] [int] NOT NULL,
	[Note] [nvarchar] (60) NULL,
	[Weight] [decimal] (8, 3) NULL
)
GO
CREATE TABLE [dbo].[Media] (
	[MediaID] [int] NOT NULL,
	[Title] [nvarchar] (40) NOT NULL,
	[Picture] [image] NULL,
	[Story] [ntext] NULL,
	[Scan] [varbinary] (max) NULL,
	[Body] [nvarchar] (max) NULL,
	CONSTRAINT [PK_Media] PRIMARY KEY CLUSTERED ([MediaID])
)
GO
CREATE TABLE [dbo].[Readings] (
	[ReadingID] [int] NOT NULL,
	[Sensor] [nvarchar] (20) NOT NULL,
	[Amount] [decimal] (12, 2) NULL,
	[Discount] [real] NULL,
	CONSTRAINT [PK_Readings] PRIMARY KEY CLUSTERED ([ReadingID])
)
GO
CREATE TABLE [dbo].[Discounts] (
	[DiscountID] [int] IDENTITY (1, 1) NOT NULL,
	[Rate] [real] NULL,
	[Note] [nvarchar] (40) NULL DEFAULT NULL,
	[Code] [varchar] (10) NULL DEFAULT 'NULL',
	[Points] [int] NULL DEFAULT (NULL),
	[EmployeeID] [int] NULL DEFAULT NULL,
	CONSTRAINT [PK_Discounts] PRIMARY KEY CLUSTERED ([DiscountID]),
	CONSTRAINT [FK_Discounts_Employees] FOREIGN KEY ([EmployeeID]) REFERENCES [dbo].[Employees] ([EmployeeID])
)
GO
INSERT INTO [dbo].[Suppliers] ([CompanyName], [City], [PostalCode]) VALUES
	(N'Exotic Liquids', N'London', N'EC1 4SD'),
	(N'Tokyo Traders', N'Tōkyō', N'100'),
	(N'Cooperativa de Quesos ''Las Cabras''', N'Oviedo', N'33007'),
	(N'Pavlova, Ltd.', N'Melbourne', NULL)
GO
INSERT INTO [dbo].[Customers] ([CustomerID], [CompanyName], [City], [PostalCode], [Balance]) VALUES
	(N'ALFKI', N'Alfreds Futterkiste', N'Berlin', N'12209', 1234.5678),
	(N'ANATR', N'Ana Trujillo Emparedados y helados', N'México D.F.', N'05021', 0),
	(N'BERGS', N'Berglunds snabbköp', N'Luleå', N'S-958 22', -922337203685477.5808),
	(N'BLAUS', N'Blauer See Delikatessen', N'Mannheim', N'68306', 922337203685477.5807),
	(N'CHOPS', N'Chop-suey Chinese', N'Bern', NULL, NULL)
GO
-- Every manager has a higher key than the people who report to him.
INSERT INTO [dbo].[Employees] ([EmployeeID], [LastName], [Title], [ReportsTo]) VALUES
	(1, N'Davolio', N'Sales Representative', 2),
	(2, N'Fuller', N'Vice President, Sales', NULL),
	(3, N'Leverling', N'Sales Representative', 5),
	(4, N'Peacock', N'Sales Representative', 5),
	(5, N'Buchanan', N'Sales Manager', 2),
	(6, N'Suyama', N'Sales Representative', 5)
GO
INSERT INTO [dbo].[Orders] ([OrderID], [CustomerID], [EmployeeID], [SupplierID], [Freight], [Shipped]) VALUES
	(10248, N'ALFKI', 5, 1, 32.38, 1),
	(10249, N'ANATR', 6, 2, 11.61, 1),
	(10250, N'BERGS', 4, NULL, 65.83, 0),
	(10251, N'BERGS', 3, 3, 41.34, 1),
	(10252, N'BLAUS', 4, 4, 51.30, 0),
	(10253, NULL, NULL, NULL, NULL, 0)
GO
-- No key, and the same row more than once.
INSERT INTO [dbo].[ShippingLog] ([OrderID], [Note], [Weight]) VALUES
	(10248, N'Left the warehouse', 1.5),
	(10248, N'Left the warehouse', 1.5),
	(10248, N'Left the warehouse', 1.5),
	(10249, N'Delayed at customs', 12.25),
	(10249, NULL, NULL),
	(10251, N'Delivered', 0.125)
GO
-- The first three rates are computed by the server and stored in single precision.
INSERT INTO [dbo].[Discounts] ([Rate], [Note], [Code], [Points], [EmployeeID]) VALUES
	(3 * 0.05, N'three times 0.05', 'A', 1, 1),
	(1.0 / 3, N'a third', 'B', NULL, NULL),
	(16777217, N'past single precision', NULL, 2, 5),
	(0.5, NULL, 'NULL', 3, 2),
	(-2.5E-3, N'negative', 'C', NULL, 3)
GO
INSERT INTO [dbo].[Media] ([MediaID], [Title]) VALUES (1, N'Picture and story'), (2, N'Scan and body'), (3, N'Empty')
GO
CREATE TABLE [dbo].[Digits] ([D] [int] NOT NULL)
GO
INSERT INTO [dbo].[Digits] ([D]) VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)
GO
INSERT INTO [dbo].[Readings] ([ReadingID], [Sensor], [Amount], [Discount])
SELECT n.N, N'Sensor ' + CAST(n.N % 97 AS nvarchar(10)), (n.N % 10007) * 0.25 - 1000,
       CASE WHEN n.N = 5 THEN 16777217 WHEN n.N % 1000 = 7 THEN 1.0 / 3 ELSE (n.N % 20) * 0.05 END
FROM (SELECT a.D + 10 * b.D + 100 * c.D + 1000 * d.D + 10000 * e.D + 1 AS N
      FROM [dbo].[Digits] a CROSS JOIN [dbo].[Digits] b CROSS JOIN [dbo].[Digits] c
      CROSS JOIN [dbo].[Digits] d CROSS JOIN [dbo].[Digits] e) n
GO
DROP TABLE [dbo].[Digits]
GO
